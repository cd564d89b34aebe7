// The image library on Qt: picture files through QImageReader and QImageWriter (with the
// formats of the Qt image-format plugins), the clipboard through QClipboard. No scanner.
#pragma once

#include <cstdint>

// Registers the Qt backend of the TWL_ wrappers (convert/imagelib.h) and limits what a single
// picture may make the reader allocate. Call once at start-up; a QGuiApplication is needed only
// for the clipboard.
void InstallQtImageLibrary();

// Largest decoded picture the reader may allocate, in megabytes.
constexpr int kQtImageAllocationLimitMb = 1024;

// Resolution a picture file stores, in dots per inch (0 when it stores none): PNG "pHYs" in
// metres, JPEG JFIF density in inches or centimetres, TIFF resolution tags, BMP pixels per metre.
// Formats without such a field give 0, so the caller's rule for unknown resolutions applies.
void ProbeStoredResolution(const char* path, const char* format, std::int32_t* dpiX, std::int32_t* dpiY);
