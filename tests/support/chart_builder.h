// Small charts for tests, built directly in memory.
#pragma once

#include <string>
#include <vector>

#include "chart/document.h"

// Owns an HTWC for the length of a test.
class TestChart {
public:
    TestChart() = default;
    explicit TestChart(HTWC h) : h_(h) {}
    ~TestChart() { twFreeHTwc(&h_); }
    TestChart(const TestChart&) = delete;
    TestChart& operator=(const TestChart&) = delete;
    TestChart(TestChart&& o) noexcept : h_(o.h_) { o.h_ = 0; }

    HTWC handle() const { return h_; }
    HTWC release() {
        HTWC h = h_;
        h_ = 0;
        return h;
    }
    void reset(HTWC h) {
        twFreeHTwc(&h_);
        h_ = h;
    }
    // The header; valid until the header block is freed (header blocks never move).
    TWCHEADER* operator->() const { return Header(); }
    TWCHEADER* Header() const;
    explicit operator bool() const { return h_ != 0; }

    // Cell value at (x, y).
    std::int16_t Cell(int x, int y) const;
    void SetCell(int x, int y, std::int16_t v);

private:
    HTWC h_ = 0;
};

// A chart of the given size and key, with every list empty but allocated.
TestChart MakeChart(int width, int height, int keyEntries);
// Adds records to a chart's lists (growing the blocks).
void AddHalfstitchItem(TWCHEADER* h, const HALFSTITCH& item);
void AddBackstitchRecord(TWCHEADER* h, const BACKSTITCH& b);
void AddBordRecord(TWCHEADER* h, HGLOBAL TWCHEADER::*slot, std::uint16_t TWCHEADER::*count,
                   const BORDITEM& b);
void AddExtraRecord(TWCHEADER* h, const EXTRASTITCH& e);
void AddTextRecord(TWCHEADER* h, const TEXTITEM& t, const std::string& text);
void SetNotes(TWCHEADER* h, const std::string& notes);
void SetGalleryScript(TWCHEADER* h, const std::string& script);
void SetAttributes(TWCHEADER* h, std::uint32_t flags, const std::string& password, const std::string& notice);
// A chart with something in every component.
TestChart MakeFullChart();
