// The display's size in pixels and millimetres, from which the chart view derives the screen's
// resolution. The desktop layer sets it from the real screen; tests set it directly.
#pragma once

struct DisplayMetrics {
    int horzRes;       // pixels
    int vertRes;       // pixels
    double horzSizeMm; // physical width
    double vertSizeMm; // physical height
};

// A 1920 x 1080 screen at 96 pixels per inch until something else is set.
const DisplayMetrics& GetDisplayMetrics();
// Refuses (returns false, keeps the old metrics) sizes that are not positive and finite.
bool SetDisplayMetrics(const DisplayMetrics& metrics);
// Keeps the pixel counts and sets the physical size to give these resolutions.
bool SetDisplayDpi(double dpiX, double dpiY);
void ResetDisplayMetrics();

// Pixels per inch (an inch of 25.4 mm, as the display reports it).
double GetDisplayDpiX();
double GetDisplayDpiY();
