/*
 * Turns a picture into a chart file from the command line. The options are checked into Choices
 * before any file is read, and a console host is then installed to answer the conversion's
 * questions without input and to draw its progress. An optional earlier chart lends its conversion
 * settings, threads, material and key. A new chart imports the picture, and each photo wizard page
 * is answered from the choices until the wizard finishes. The chart is then resized, converted,
 * written and its key printed, with an optional PNG preview. Chart handles and the installed host
 * are released by scope objects on every return.
 */
#include "app/convert_cli.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include "app/thread_list.h"
#include "chart/chartfile.h"
#include "chart/current.h"
#include "chart/document.h"
#include "convert/autoconvert.h"
#include "convert/import.h"
#include "convert/pci.h"
#include "convert/photo_size.h"
#include "convert/wizard.h"
#include "edit/resize.h"
#include "output/png_writer.h"
#include "platform/console_ui.h"
#include "platform/messages.h"
#include "platform/string_ids.h"
#include "threads/key.h"
#include "threads/key_order.h"
#include "threads/quantity.h"
#include "threads/thread_types.h"

namespace {

// Every dialog and message of the command is given this owner, as no window exists.
HWND const kOwner = kNoWindowOwner;
// The number of cells in a full bar; Draw fills percent × 40 / 100 of them, so 37 % gives 14.
constexpr int kBarWidth = 40;
// Previews beyond this many pixels (about 780 000 cells) would take hundreds of megabytes.
constexpr std::uint64_t kMaxPreviewPixels = 50'000'000;

// The console, answering the conversion's questions as nobody is there to ask: the few-threads
// question with OK and the picture-reduction question with Yes. Every question and its answer
// are printed. The progress report is drawn as a bar.
class ConvertConsole : public ConsoleUiHost {
public:
    // Whether stderr is a terminal decides whether Draw redraws the bar in place or only appends
    // to it.
    explicit ConvertConsole(bool assumeYes)
        : ConsoleUiHost(assumeYes, true), assumeYes_(assumeYes), tty_(::isatty(2) != 0) {}

    int MessageBox(HWND owner, const std::string& text, const std::string& caption, unsigned flags) override {
        // Only the button set matters for choosing the answer; other bits of the flags are ignored
        // here.
        const unsigned type = flags & MB_TYPEMASK;
        // Any open bar line is closed first, so the question starts on a line of its own.
        EndBarLine();
        // A message offering only OK is left to the base host; every real question below is
        // printed with its answer.
        if (type == MB_OK) return ConsoleUiHost::MessageBox(owner, text, caption, flags);
        std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
        int answer;
        // OK-Cancel always gets OK and Yes-No-Cancel always gets Yes. Yes-No gets Yes only with
        // assumeYes, and any other set gets the base host's SafeDefaultAnswer.
        if (type == MB_OKCANCEL)
            answer = IDOK;
        else if (type == MB_YESNOCANCEL)
            answer = IDYES;
        else if (assumeYes_ && type == MB_YESNO)
            answer = IDYES;
        else
            answer = SafeDefaultAnswer(flags);
        std::fprintf(stderr, "  Answer: %s\n", AnswerText(answer));
        return answer;
    }
    void ProgressBegin(const std::string& title) override {
        EndBarLine();
        std::fprintf(stderr, "%s\n", title.c_str());
        // drawn_ at -1 makes the Draw(0) below start a fresh bar: on a terminal it is not skipped
        // as an unchanged percent, and otherwise it writes the opening bracket.
        drawn_ = -1;
        open_ = true;
        Draw(0);
    }
    // Reports after ProgressEnd draw nothing. The result is always true, so the conversion is
    // never stopped from here.
    bool ProgressReport(int percent, const std::string&) override {
        if (open_) Draw(std::clamp(percent, 0, 100));
        return true;
    }
    // The bar's line stays open: whether the work it showed came to a good end is for FinishBar.
    void ProgressEnd() override { open_ = false; }
    // Ends the bar's line, drawn full only when the work is complete.
    void FinishBar(bool complete) {
        // The bar is drawn full only when a bar line is still open, so a finished run that printed
        // a message after its bar gets no second bar.
        if (complete && inLine_) Draw(100);
        EndBarLine();
    }

private:
    static const char* AnswerText(int answer) {
        switch (answer) {
        case IDOK:
            return "OK";
        case IDYES:
            return "Yes";
        case IDNO:
            return "No";
        case IDRETRY:
            return "Retry";
        case IDABORT:
            return "Abort";
        default:
            return "Cancel";
        }
    }
    // On a terminal the whole bar is rewritten after a carriage return. Without one, only the '#'
    // characters not yet written are appended.
    void Draw(int percent) {
        const int filled = percent * kBarWidth / 100;
        if (tty_) {
            // A repeated percent is not redrawn, which avoids rewriting the line for every report.
            if (percent == drawn_) return;
            std::fprintf(stderr, "\r  [%-*s] %3d%%", kBarWidth, std::string(std::size_t(filled), '#').c_str(),
                         percent);
            inLine_ = true;
        } else {
            // Without a terminal the bar grows on one line and is never redrawn.
            if (drawn_ < 0) {
                std::fputs("  [", stderr);
                drawn_ = 0;
                inLine_ = true;
            }
            // had is the number of '#' already written. With drawn_ at 25, had is 10; a report of
            // 60 fills 24, so 14 are appended.
            const int had = drawn_ * kBarWidth / 100;
            if (filled > had) std::fputs(std::string(std::size_t(filled - had), '#').c_str(), stderr);
            // drawn_ only grows: a report at or below the last one adds nothing and keeps the
            // earlier value.
            if (percent <= drawn_) return;
        }
        drawn_ = percent;
        std::fflush(stderr);
    }
    void EndBarLine() {
        if (!inLine_) return;
        // Without a terminal the line is padded to the full width and closed with a bracket. After
        // 60 %, 24 '#' are followed by 16 spaces.
        if (!tty_)
            std::fprintf(stderr, "%s]",
                         std::string(std::size_t(kBarWidth - drawn_ * kBarWidth / 100), ' ').c_str());
        std::fputc('\n', stderr);
        inLine_ = false;
    }
    bool assumeYes_;
    bool tty_;
    bool open_ = false;
    bool inLine_ = false;
    // -1 while nothing of the current bar has been written.
    int drawn_ = -1;
};

// Installs the console for the command and puts the previous host back.
class HostScope {
public:
    // Remembers the host Ui() returns now and puts it back when the scope ends, so the previous
    // host must outlive this scope; copying is refused so it is restored once.
    explicit HostScope(UiHost* host) : previous_(&Ui()) { SetUiHost(host); }
    ~HostScope() { SetUiHost(previous_); }
    HostScope(const HostScope&) = delete;
    HostScope& operator=(const HostScope&) = delete;

private:
    UiHost* previous_;
};

// A chart handle freed on every way out.
class ChartHandle {
public:
    ChartHandle() = default;
    explicit ChartHandle(HTWC h) : h_(h) {}
    // Passes the handle to twFreeHTwc on every destruction, whether it was filled through out() or
    // the constructor.
    ~ChartHandle() { twFreeHTwc(&h_); }
    ChartHandle(const ChartHandle&) = delete;
    ChartHandle& operator=(const ChartHandle&) = delete;
    HTWC* out() { return &h_; }
    HTWC get() const { return h_; }

private:
    HTWC h_ = 0;
};

// The message's %s takes value. The result is kConvertUsage so that callers can return it at once.
int Usage(const char* format, const std::string& value) {
    std::fprintf(stderr, "%s: ", kProgramName);
    std::fprintf(stderr, format, value.c_str());
    std::fputc('\n', stderr);
    return kConvertUsage;
}

// When the absolute path cannot be formed, the path is returned as given. Otherwise "." and ".."
// parts are removed lexically.
std::string AbsolutePath(const std::string& path) {
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(path, ec);
    return ec ? path : p.lexically_normal().string();
}

// The page values the options ask for, checked before anything is read.
struct Choices {
    int style = -1;
    int brand = -1, type = -1;
    int colourMode = -1, number = -1;
    int sizeMode = -1, width = 0, height = 0;
    float count = 0;
    int background = -1;
    // Set by the corner background choice, which also keeps the background; CmdConvert applies it
    // after the wizard.
    bool corner = false;
};

// Returns at the first option that cannot be understood, with the usage code. Otherwise fields of
// absent options keep their defaults and kConvertOk is returned.
int ParseChoices(const ConvertOptions& o, Choices* c) {
    if (!o.style.empty()) {
        if (o.style == "cross")
            c->style = kPhotoStyleCross;
        else if (o.style == "tapestry")
            c->style = kPhotoStyleTapestry;
        else if (o.style == "rug")
            c->style = kPhotoStyleRug;
        else
            return Usage("there is no conversion style \"%s\" (cross, tapestry or rug).", o.style);
    }
    // Shared by the brand and the type parse; each result is copied out before the next parse.
    unsigned code = 0;
    if (!o.brand.empty()) {
        if (!ParseThreadBrand(o.brand, &code)) return Usage("there is no thread brand \"%s\".", o.brand);
        c->brand = int(code);
    }
    if (!o.type.empty()) {
        if (!ParseThreadType(o.type, &code)) return Usage("there is no thread type \"%s\".", o.type);
        c->type = int(code);
    }
    // A tone takes precedence: when one is given, the colour count is ignored.
    if (!o.tone.empty()) {
        if (o.tone == "grey" || o.tone == "gray")
            c->colourMode = kColorModeGrey;
        else if (o.tone == "warm")
            c->colourMode = kColorModeWarm;
        else
            return Usage("there is no tone \"%s\" (grey or warm).", o.tone);
    } else if (o.colours >= 0) {
        // A number the colour list offers is chosen from the list; any other is typed.
        const std::vector<ListEntry> list = GetColourModeList(!o.reuseKey.empty());
        const bool listed = std::any_of(list.begin(), list.end(), [&](const ListEntry& e) {
            return e.value == o.colours && e.value != kColorModeTyped;
        });
        c->colourMode = listed ? o.colours : kColorModeTyped;
        c->number = o.colours;
    }
    if (!o.size.empty()) {
        unsigned w = 0, h = 0;
        char rest = 0;
        // Exactly two numbers must be read. "120x80" gives 2; "120x80c" gives 3 and "120" gives 1,
        // so both are refused, as is a side above 100000.
        if (std::sscanf(o.size.c_str(), "%ux%u%c", &w, &h, &rest) != 2 || w > 100000 || h > 100000)
            return Usage("the size \"%s\" is not WIDTHxHEIGHT in cells.", o.size);
        c->sizeMode = kSizeModeTyped;
        c->width = int(w);
        c->height = int(h);
    } else if (o.sizeMode >= 0) {
        c->sizeMode = o.sizeMode;
    }
    // The count option is scaled by 100 over kMmPerInch before the wizard gets it.
    if (o.count > 0) c->count = static_cast<float>(o.count * 100 / kMmPerInch);
    if (!o.background.empty()) {
        if (o.background == "keep")
            c->background = 0;
        else if (o.background == "white")
            c->background = 1;
        else if (o.background == "black")
            c->background = 2;
        else if (o.background == "corner")
            c->background = 0, c->corner = true;
        else
            return Usage("there is no background choice \"%s\" (keep, white, black or corner).",
                         o.background);
    }
    return kConvertOk;
}

// Answers one wizard page from the options; the reused chart's threads and material stand in for
// what the type page reset.
void FillPage(int page, const Choices& c, const ConvertOptions& o, const TWCHEADER* reused,
              PhotoWizardValues* v) {
    // Each page takes only the values the options gave, and untouched fields keep what the wizard
    // set.
    switch (page) {
    case kWizPageType:
        if (c.style >= 0) v->style = c.style;
        break;
    case kWizPageThread:
        // The reused chart's brand and type are applied first, so an explicit brand or type option
        // overrides them.
        if (reused && reused->cThreadType) {
            PhotoWizardSetBrand(v, reused->cThreadBrand);
            v->type = reused->cThreadType;
        }
        if (c.brand >= 0) PhotoWizardSetBrand(v, c.brand);
        if (c.type >= 0) v->type = c.type;
        break;
    case kWizPageSize:
        if (c.sizeMode >= 0) v->sizeMode = c.sizeMode;
        if (c.sizeMode == kSizeModeTyped) {
            v->width = c.width;
            v->height = c.height;
        }
        if (c.count > 0) {
            // One count sets both directions, and the ratio field is set to 0.
            v->countH = v->countV = c.count;
            v->countRatio = 0;
        }
        if (reused) {
            // The material colour field may fill its whole size without a terminator. Copying it
            // into a zeroed buffer one byte longer always ends it.
            char catNo[sizeof reused->szMaterialColor + 1] = {};
            std::memcpy(catNo, reused->szMaterialColor, sizeof reused->szMaterialColor);
            v->materialBrand = reused->cReserved235;
            v->materialType = reused->cMaterial;
            v->materialCatNo = catNo;
            v->materialColor = reused->crBackground;
        }
        break;
    case kWizPageBackground:
        if (c.background >= 0) v->background = c.background;
        break;
    case kWizPageColours:
        if (c.colourMode >= 0) {
            PhotoWizardSetColourMode(v, c.colourMode);
            // The typed number is set only for the typed mode; a listed mode carries its number in
            // the mode itself.
            if (c.colourMode == kColorModeTyped) v->number = c.number;
        }
        if (o.detail >= 0) v->designDetail = o.detail;
        if (o.flesh >= 0) v->fleshColor = o.flesh;
        if (o.fleshDetail >= 0) v->fleshDetail = o.fleshDetail;
        break;
    default:
        break;
    }
}

// The reused chart's key, without threads named twice, becomes the new chart's.
bool TakeKey(TWCHEADER* h, const TWCHEADER* reused) {
    // An empty reused key leaves the new key as it is and succeeds. Only a failed ResizeKey gives
    // false.
    const int n = GetKeyCount(reused);
    if (n == 0) return true;
    if (!ResizeKey(h, n)) return false;
    {
        GlobalLockGuard<KEYENTRY> dst(h->hKey);
        GlobalLockGuard<const KEYENTRY> src(reused->hKey);
        for (int i = 0; i < n; ++i) {
            dst[std::size_t(i)] = src[std::size_t(i)];
            ClearKeyEntryHandles(&dst[std::size_t(i)]);
        }
    }
    MergeCommomPltColors(h);
    return true;
}

std::string ThreadText(const KEYENTRY& e) {
    std::string brand;
    twThreadBrandWordToStr(e.Thread.cBrand, brand);
    // The catalogue number is read up to its field size, so it need not be terminated. The result
    // is brand and number with a space, or whichever of the two is not empty.
    std::string cat(e.Thread.CatNo, strnlen(e.Thread.CatNo, sizeof e.Thread.CatNo));
    if (brand.empty()) return cat;
    return cat.empty() ? brand : brand + " " + cat;
}

void PrintKey(const TWCHEADER* h, const std::string& path) {
    const int n = GetKeyCount(h);
    // Per-entry stitch counts are copied for at most n entries and no more than the count buffer
    // holds. Entries without a count stay 0, and the buffer is freed once copied.
    HGLOBAL counts = twCountStitches(h);
    std::uint64_t total = 0;
    std::vector<std::uint32_t> stitches(std::size_t(n), 0);
    if (counts) {
        GlobalLockGuard<const std::uint32_t> c(counts);
        for (int i = 0; i < n && std::size_t(i) < c.count(); ++i)
            total += stitches[std::size_t(i)] = c[std::size_t(i)];
        twFreeCount(&counts);
    }
    std::printf("Chart %s: %u x %u cells, %d threads, %llu stitches\n", path.c_str(), h->wWidth, h->wHeight,
                n, static_cast<unsigned long long>(total));
    std::printf("  No  %-20s %-8s %6s %9s %7s\n", "Thread", "Colour", "Symbol", "Stitches", "Skeins");
    GlobalLockGuard<const KEYENTRY> key(h->hKey);
    // Entries are numbered from 1, and skeins are rounded to tenths.
    for (int i = 0; i < n; ++i) {
        const KEYENTRY& e = key[std::size_t(i)];
        const std::uint32_t s = stitches[std::size_t(i)];
        const double skeins = RoundSkeinQtyTenths(GetKeyEntrySkeinQty(h, e, s));
        std::printf("  %3d %-20s %-8s %6u %9u %7.1f\n", i + 1, ThreadText(e).c_str(),
                    ColorHex(e.crColor).c_str(), unsigned{e.wSym}, s, skeins);
    }
}

// Maps a conversion result to an exit code with its message. Any result other than done, cancelled
// or too few threads is reported as lack of memory.
int ConversionExit(int result) {
    switch (result) {
    case kAcDone:
        return kConvertOk;
    case kAcCancelled:
        std::fprintf(stderr, "%s: the conversion was cancelled; no chart was written.\n", kProgramName);
        return kConvertCancelled;
    case kAcTooFewThreads:
        std::fprintf(stderr, "%s: no chart was written.\n", kProgramName);
        return kConvertFailed;
    default:
        std::fprintf(stderr,
                     "%s: the picture could not be converted (not enough memory); no chart was written.\n",
                     kProgramName);
        return kConvertFailed;
    }
}

} // namespace

bool WriteChartPreviewPng(const TWCHEADER* h, const std::string& path) {
    // The product is taken in 64 bits, so large charts cannot overflow it. A chart with no cells
    // is refused in the same check.
    const std::uint64_t pixels =
        std::uint64_t(h->wWidth) * h->wHeight * kPreviewCellPixels * kPreviewCellPixels;
    if (pixels == 0 || pixels > kMaxPreviewPixels) {
        std::fprintf(stderr, "%s: a chart of %u x %u cells is too large for a preview of %d pixels a cell.\n",
                     kProgramName, h->wWidth, h->wHeight, kPreviewCellPixels);
        return false;
    }
    const int n = GetKeyCount(h);
    // Index 0 is the material colour, and key entry i sits at i + 1, so a cell value of 1 names
    // the first entry.
    std::vector<COLORREF> colours(std::size_t(n) + 1, h->crBackground);
    if (n) {
        GlobalLockGuard<const KEYENTRY> key(h->hKey);
        for (int i = 0; i < n; ++i) colours[std::size_t(i) + 1] = key[std::size_t(i)].crColor;
    }
    RgbImage img;
    // A failed allocation gives false with no message.
    try {
        img = RgbImage(h->wWidth * kPreviewCellPixels, h->wHeight * kPreviewCellPixels);
    } catch (const std::bad_alloc&) {
        return false;
    }
    GlobalLockGuard<const std::uint16_t> grid(h->hStitches);
    for (int x = 0; x < h->wWidth; ++x)
        for (int y = 0; y < h->wHeight; ++y) {
            // The stitch grid is stored column by column. In a chart 2 cells high, cell (2, 1) is
            // at index 5, and cells past the grid's length read as 0.
            const std::size_t i = std::size_t(x) * h->wHeight + std::size_t(y);
            const std::uint16_t v = i < grid.count() ? grid[i] : 0;
            // Partial cells and values naming no entry show the material.
            const int k = (v & kCellKindMask) == 0 && v <= n ? v : 0;
            const COLORREF c = colours[std::size_t(k)];
            for (int py = 0; py < kPreviewCellPixels; ++py)
                for (int px = 0; px < kPreviewCellPixels; ++px)
                    img.Set(x * kPreviewCellPixels + px, y * kPreviewCellPixels + py,
                            std::uint8_t(GetRValue(c)), std::uint8_t(GetGValue(c)),
                            std::uint8_t(GetBValue(c)));
        }
    // Each cell becomes a square of kPreviewCellPixels by kPreviewCellPixels pixels in its entry's
    // colour.
    return WritePng(path, img, true);
}

int CmdConvert(const ConvertOptions& o) {
    Choices choices;
    // Option errors end the command before any file is read or the console is installed.
    if (int code = ParseChoices(o, &choices)) return code;

    ConvertConsole console(o.assumeYes);
    HostScope scope(&console);

    ChartHandle reused;
    if (!o.reuseKey.empty()) {
        // A partly read chart is still used; any other failure exits with kConvertReadBase plus
        // the read result.
        const int r = twReadTWCFile(kOwner, o.reuseKey, reused.out(), 0);
        if (r != kReadOk && r != kReadPartial) {
            if (ReadResultMessageId(r))
                twMsgReadError(kOwner, r, o.reuseKey);
            else
                std::fprintf(stderr, "%s: %s is not a chart file.\n", kProgramName, o.reuseKey.c_str());
            return kConvertReadBase + r;
        }
    }

    ChartHandle chart(twNewHTWC());
    if (!chart.get()) {
        std::fprintf(stderr, "%s: not enough memory for a new chart.\n", kProgramName);
        return kConvertFailed;
    }
    GlobalLockGuard<TWCHEADER> h(chart.get());
    // Without a reused chart this guard holds no header, and every later use is tested through it.
    GlobalLockGuard<const TWCHEADER> from(reused.get());
    // A new chart from a photo chooses from the whole thread range: its key starts empty.
    twDeleteTwcKey(h.get());

    const std::string picture = AbsolutePath(o.picture);
    if (!ImportSrc(kOwner, h.get(), kImportFromFile, picture)) return kConvertBadPicture;
    if (!SetNewPhotoChartSize(h.get())) return ConversionExit(kAcNoMemory);

    // A reused chart's conversion settings are the start, or the defaults when none is given; the
    // import path is cut to fit its field.
    PCI pci;
    if (from)
        twGetReconvertPCI(&pci, from.get());
    else
        twGetDefaultPCI(&pci);
    std::snprintf(pci.szImportFile, sizeof pci.szImportFile, "%s", picture.c_str());
    PhotoPicture photo;
    GetPhotoPicture(h.get(), 1, &photo);

    PhotoWizard wizard;
    // The wizard is told how many keyed threads the reused chart has, 0 without one.
    PhotoWizardStart(&wizard, pci, photo, from ? GetKeyCount(from.get()) : 0);
    // When a page refuses a value, Next stays on that page and the command ends with the usage
    // code, as nobody can change the value.
    for (int page = PhotoWizardPage(wizard); page != kWizardFinished; page = PhotoWizardPage(wizard)) {
        FillPage(page, choices, o, from.get(), &wizard.values);
        // A refused value was reported and the page stays: there is nobody to change it.
        if (PhotoWizardNext(kOwner, &wizard) == page) return kConvertUsage;
    }
    pci = wizard.pci;
    // Set after the wizard, so its pages cannot undo the corner choice.
    if (choices.corner) {
        pci.wRemoveBackground = 1;
        pci.wBackgroundSource = 1;
    }
    if (!ResizeChartWithImport(kOwner, h.get(), &pci)) return ConversionExit(kAcNoMemory);
    // The reused key is copied after the resize and before conversion.
    if (from && !TakeKey(h.get(), from.get())) return ConversionExit(kAcNoMemory);

    // The progress report names the chart being made.
    const std::string previousPath = szChartPath;
    // The progress report reads this shared path, so it names the output during AutoConvert and is
    // restored right after.
    szChartPath = AbsolutePath(o.output);
    const int result = AutoConvert(kOwner, h.get(), pci);
    szChartPath = previousPath;
    // The settings are stored only for a finished conversion, and the chart is written only when
    // they were stored.
    const bool kept = result == kAcDone && twSetChartPCI(&pci, h.get());
    const bool written = kept && twWriteTWC(kOwner, h.get(), o.output);
    // The last stage ends short of 100 %; the bar fills once the chart is on disk, and never for a
    // conversion or write that failed.
    console.FinishBar(written);
    // The failure met first in the order above decides the exit code.
    if (result != kAcDone) return ConversionExit(result);
    if (!kept) return ConversionExit(kAcNoMemory);
    if (!written) return kConvertWriteFailed;
    // The key is printed only for a chart on disk.
    PrintKey(h.get(), o.output);
    // A failed preview still leaves the written chart, but it returns the write-failure code.
    if (!o.png.empty() && !WriteChartPreviewPng(h.get(), o.png)) return kConvertWriteFailed;
    return kConvertOk;
}
