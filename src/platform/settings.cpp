#include "platform/settings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <optional>
#include <strings.h>
#include <system_error>

#if defined(__GLIBC__)
#include <langinfo.h>
#include <locale.h>
#endif

#include "platform/ini.h"
#include "platform/messages.h"
#include "platform/paths.h"

namespace {

constexpr std::size_t kMaxText = 255;
constexpr std::size_t kMaxPassword = 31;
constexpr unsigned kUnknownIntKey = 511;
constexpr unsigned kUnknownRealKey = 512;
constexpr unsigned kUnknownColourKey = 513;
constexpr long kMaxColour = 0xFFFFFF;
constexpr long kMaxChartSide = 4000;
constexpr int kNewChartSide = 40;

struct IntDefault {
    const char* key;
    long value;
};

constexpr IntDefault kIntDefaults[] = {
    {"Language", 1},
    // strands and skeins
    {"Strands8", 4},
    {"Strands10", 3},
    {"Strands12", 3},
    {"Strands14", 2},
    {"Strands18", 2},
    {"Strands22", 1},
    {"Round Up Skeins", 1},
    // messages
    {"Msg Update Colors", 1},
    {"Msg Redo Photo", 1},
    {"Msg Shop Details", 1},
    {"Update Colors", 0},
    // units
    {"Units", 2},
    {"Print Units", 2},
    {"Back Count Units", 1},
    {"Print Count Units", 1},
    {"Ruler Units", 5},
    {"Resize Units", 3},
    // window appearance
    {"Window Color Scheme On", 1},
    {"Window Texture", 1},
    {"Window Color Scheme", 6},
    {"Dialog Color Scheme On", 1},
    {"Dialog Texture", 0},
    {"Dialog Color Scheme", 6},
    {"Show Windows", 31},
    {"Show Pal Buttons", 17},
    // views
    {"Palette Type", 8},
    {"View Size", 1201},
    {"Chart Open Palette Type", 1},
    {"Chart Open View Size", 1203},
    {"Wash Percent", 100},
    {"Wash Backstitch", 17},
    {"Symbol Size", 50},
    {"Symbol Line", 10},
    {"Stampstitch Style", 2},
    {"Stampstitch Size", 90},
    {"Stampstitch Line", 30},
    {"Stampstitch Frame", 2},
    // printing
    {"Print Sim Quality", 2},
    {"Print Output", 2},
    {"Print Size To Margins", 1},
    {"Print Justification", 34},
    {"Print Grid", 1},
    {"Print Register", 0},
    {"Print Copyright Notice", 1},
    {"Print Instructions Page", 1},
    {"Print GreyGrid Mode", 0},
    {"Print Palette Options", 0x137F0005},
    {"Print Page Info", 1},
    {"Print Page Info Opt", 13},
    {"Print Background", 1},
    {"Print Sizeby", 0},
    {"Print Page Max", 20},
    {"PrintOutline Wash", 50},
    {"PrintOutline Backstitch", 0},
    {"PrintOutline Thickness", 30},
    // backups and undo
    {"Backup Last Save", 0},
    {"Backup Last Session", 0},
    {"Undo", 0},
    // chart and palette
    {"Count Ratio ID", 0},
    {"Pal Type", 1},
    {"Pal Brand", 2},
    {"Palette", 2052},
    {"Calibrate Threads", 0},
    {"Calibrate Material", 0},
    {"NewPal Source", 0},
    // import and export
    {"Import Format", 0},
    {"Import Size Mode", 1},
    {"Export Format", 1},
    {"Export Target", 1},
    {"EPS Preview", 1},
    {"Trap Black Ink", 1},
    {"GCR Method", 3},
    {"Max Ink Printed", 300},
    {"Ink Type", 0},
    {"Paper Type", 1},
    {"Dot Gain", 20},
    {"WMF Type", 0},
    {"WMF Res", 1},
    // text
    {"Text Height", 3},
    {"Text Color", 1},
    {"Text Bold", 0},
    {"Text Italic", 0},
    {"Text Underline", 0},
    {"Monitor Gamma Mode", 1},
    // default directories
    {"DirMode CDP", 1},
    {"DirMode TWC", 1},
    {"DirMode PLT", 1},
    {"DirMode IMP", 1},
    {"DirMode EXP", 1},
    {"DirMode CLP", 1},
};

struct RealDefault {
    const char* key;
    double value;
};

constexpr RealDefault kRealDefaults[] = {
    {"Printing Grid Size", 2.5},
    {"Count Horiz", kDefaultMaterialCount},
    {"Count Vert", kDefaultMaterialCount},
    {"Monitor Gamma K", 1.3},
    {"Monitor Gamma R", 1.3},
    {"Monitor Gamma G", 1.3},
    {"Monitor Gamma B", 1.3},
    {"Test Montor Gamma", 1.3},
};

struct ColourDefault {
    const char* key;
    std::uint32_t value;
};

constexpr ColourDefault kColourDefaults[] = {
    {"PrintOutline Color", 0x000000},
    {"CtrMks Colorref", 0x0000FF},
};

// Keys compare without case, as they do in the files.
template <typename T, std::size_t N> const T* FindDefault(const T (&table)[N], const std::string& key) {
    for (const T& entry : table)
        if (::strcasecmp(entry.key, key.c_str()) == 0) return &entry;
    return nullptr;
}

bool IsBlank(char c) {
    return std::isspace(static_cast<unsigned char>(c)) != 0;
}

bool HasLineBreakOrNul(const std::string& s) {
    return s.find_first_of(std::string("\r\n\0", 3)) != s.npos;
}

// Names that would not read back as themselves (or would break the file) are refused.
bool UsableSection(const std::string& s) {
    return !s.empty() && !IsBlank(s.front()) && !IsBlank(s.back()) && s.find(']') == s.npos &&
           !HasLineBreakOrNul(s);
}

bool UsableKey(const std::string& s) {
    return !s.empty() && !IsBlank(s.front()) && !IsBlank(s.back()) && s.front() != ';' && s.front() != '[' &&
           s.find('=') == s.npos && !HasLineBreakOrNul(s);
}

// The reader trims blanks and strips one pair of matching quotes; quoting such values keeps them.
std::string QuoteIfNeeded(const std::string& v) {
    if (v.empty()) return v;
    bool quoted = v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front();
    if (IsBlank(v.front()) || IsBlank(v.back()) || quoted) return '"' + v + '"';
    return v;
}

bool WriteValue(const std::string& file, const std::string& section, const std::string& key,
                const std::string& value) {
    if (!UsableSection(section) || !UsableKey(key) || HasLineBreakOrNul(value)) return false;
    return WritePrivateProfileString(section.c_str(), key.c_str(), QuoteIfNeeded(value).c_str(), file);
}

// Cuts to at most `max` bytes without splitting a UTF-8 sequence.
std::string TruncateText(const std::string& s, std::size_t max) {
    if (s.size() <= max) return s;
    std::size_t cut = max;
    while (cut > 0 && (static_cast<unsigned char>(s[cut]) & 0xC0) == 0x80) --cut;
    return s.substr(0, cut);
}

// Missing, empty and non-numeric values are all "not stored".
std::optional<long> ReadLong(const std::string& file, const std::string& section, const std::string& key) {
    auto v = IniRead(file, section, key);
    if (!v || v->empty()) return std::nullopt;
    return IniParseLong(*v);
}

std::optional<long> ReadInt(const std::string& file, const std::string& section, const std::string& key) {
    auto v = ReadLong(file, section, key);
    if (!v) return v;
    return std::clamp<long>(*v, INT_MIN, INT_MAX);
}

// Locale-independent: a desktop toolkit may switch the C library to a comma decimal separator.
std::optional<double> ParseReal(const std::string& text) {
    const char* p = text.data();
    const char* end = p + text.size();
    while (p < end && IsBlank(*p)) ++p;
    if (p < end && *p == '+') ++p;
    double v = 0;
    auto r = std::from_chars(p, end, v, std::chars_format::general);
    if (r.ec != std::errc() || !std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<std::string> FormatReal(double v, int digits) {
    if (!std::isfinite(v)) return std::nullopt;
    char buf[400]; // the largest double in fixed notation with 6 digits needs 317
    auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, digits);
    if (r.ec != std::errc()) return std::nullopt;
    return std::string(buf, r.ptr);
}

// The installation file is looked for beside the user's settings, then in the data directory.
std::optional<long> ReadExtraInt(const std::string& section, const std::string& key, bool (*usable)(long)) {
    if (auto v = ReadInt(kExtraIni, section, key); v && usable(*v)) return v;
    std::string dataDir = twGetDataDir();
    if (dataDir.empty()) return std::nullopt;
    if (auto v = ReadInt(PathJoin(dataDir, kExtraIni), section, key); v && usable(*v)) return v;
    return std::nullopt;
}

bool NotMinusOne(long v) {
    return v != -1;
}
bool AnyValue(long) {
    return true;
}
bool ThreadTypeCode(long v) {
    return v >= 1 && v <= 255;
}

// The user's value, else the installation's; -1 in either counts as missing.
std::optional<long> StoredDefaultInt(const std::string& key) {
    if (auto v = ReadInt(kUserIni, kDefaultsSection, key); v && *v != -1) return v;
    return ReadExtraInt(kDefaultsSection, key, NotMinusOne);
}

std::uint32_t ReadColour(const std::string& key, std::uint32_t def) {
    auto v = ReadLong(kUserIni, kDefaultsSection, key);
    if (!v || *v < 0 || *v > kMaxColour) return def;
    return static_cast<std::uint32_t>(*v);
}

bool WriteColour(const std::string& key, std::uint32_t colour) {
    return WriteIniLong(kUserIni, kDefaultsSection, key, static_cast<long>(colour & kMaxColour));
}

long ListItem(const std::string& key, int item, long def) {
    return GetIniListInt(kUserIni, kDefaultsSection, key, item, def);
}

template <typename T> std::string JoinList(const T* values, int count) {
    std::string s;
    for (int i = 0; i < count; ++i) {
        if (i) s += ',';
        s += std::to_string(values[i]);
    }
    return s;
}

bool WriteDefaultString(const std::string& key, const std::string& value) {
    return WriteIniString(kUserIni, kDefaultsSection, key, value);
}

// Encodes whole characters only, so the stored text never ends in half an escape or half a
// UTF-8 sequence.
std::string EncodeNoticeBounded(const std::string& text, std::size_t max) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        std::size_t next = i + 1;
        while (next < text.size() && (static_cast<unsigned char>(text[next]) & 0xC0) == 0x80) ++next;
        std::string piece = EncodeNoticeText(text.substr(i, next - i));
        if (out.size() + piece.size() > max) break;
        out += piece;
        i = next;
    }
    return out;
}

bool SystemMeasuresInInches() {
#if defined(__GLIBC__)
    // The user's locale from the environment, whether or not the program called setlocale.
    locale_t loc = ::newlocale(LC_MEASUREMENT_MASK, "", static_cast<locale_t>(nullptr));
    if (!loc) return false;
    const char* m = ::nl_langinfo_l(_NL_MEASUREMENT_MEASUREMENT, loc);
    bool inches = m && m[0] == 2;
    ::freelocale(loc);
    return inches;
#else
    return false;
#endif
}

} // namespace

// ---- low level ----------------------------------------------------------------------------------

long GetIniInt(const std::string& file, const std::string& section, const std::string& key, long def) {
    return ReadInt(file, section, key).value_or(def);
}

long GetIniLong(const std::string& file, const std::string& section, const std::string& key, long def) {
    return ReadLong(file, section, key).value_or(def);
}

double GetIniFloat(const std::string& file, const std::string& section, const std::string& key, double def) {
    auto v = IniRead(file, section, key);
    if (!v) return def;
    return ParseReal(*v).value_or(def);
}

std::string GetIniString(const std::string& file, const std::string& section, const std::string& key,
                         const std::string& def, std::size_t maxLen) {
    return TruncateText(IniRead(file, section, key).value_or(def), maxLen);
}

long GetIniListInt(const std::string& file, const std::string& section, const std::string& key, int item,
                   long def) {
    if (item < 1) return def;
    auto v = IniRead(file, section, key);
    if (!v) return def;
    std::size_t begin = 0;
    for (int n = 1; n < item; ++n) {
        begin = v->find(',', begin);
        if (begin == v->npos) return def;
        ++begin;
    }
    std::size_t end = std::min(v->find(',', begin), v->size());
    std::string text = v->substr(begin, end - begin);
    // The whole item must be a number: "5x" is as unreadable as "x".
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlank(text[first])) ++first;
    while (last > first && IsBlank(text[last - 1])) --last;
    text = text.substr(first, last - first);
    std::size_t digits = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
    if (digits >= text.size()) return def;
    for (std::size_t i = digits; i < text.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(text[i]))) return def;
    return IniParseLong(text).value_or(def);
}

bool WriteIniInt(const std::string& file, const std::string& section, const std::string& key, long value) {
    return WriteValue(file, section, key, std::to_string(value));
}

bool WriteIniLong(const std::string& file, const std::string& section, const std::string& key, long value) {
    return WriteValue(file, section, key, std::to_string(value));
}

bool WriteIniFloat(const std::string& file, const std::string& section, const std::string& key,
                   double value) {
    auto text = FormatReal(value, 6);
    return text && WriteValue(file, section, key, *text);
}

bool WriteIniString(const std::string& file, const std::string& section, const std::string& key,
                    const std::string& value) {
    return WriteValue(file, section, key, value);
}

// ---- defaults -----------------------------------------------------------------------------------

bool HasBuiltinDefaultInt(const std::string& key) {
    return FindDefault(kIntDefaults, key) != nullptr;
}

long GetDefaultInt(const std::string& key) {
    // Checked first so that a misspelt key fails the same way on every machine.
    const IntDefault* builtin = FindDefault(kIntDefaults, key);
    if (!builtin) {
        MB_Error(kUnknownIntKey);
        return 0;
    }
    return StoredDefaultInt(key).value_or(builtin->value);
}

bool SetDefaultInt(const std::string& key, long value) {
    return WriteIniInt(kUserIni, kDefaultsSection, key, value);
}

double GetDefaultFloat(const std::string& key) {
    const RealDefault* builtin = FindDefault(kRealDefaults, key);
    if (!builtin) {
        MB_Error(kUnknownRealKey);
        return 0;
    }
    return GetIniFloat(kUserIni, kDefaultsSection, key, builtin->value);
}

bool SetDefaultFloat(const std::string& key, double value) {
    auto text = FormatReal(value, 3);
    return text && WriteValue(kUserIni, kDefaultsSection, key, *text);
}

std::uint32_t GetDefaultColorref(const std::string& key) {
    const ColourDefault* builtin = FindDefault(kColourDefaults, key);
    if (!builtin) {
        MB_Error(kUnknownColourKey);
        return 0;
    }
    return ReadColour(key, builtin->value);
}

bool SetDefaultColorref(const std::string& key, std::uint32_t colour) {
    return WriteColour(key, colour);
}

void GetDefaultAutosave(int* on, int* minutes) {
    if (on) *on = ListItem("Autosave", 1, 0) != 0 ? 1 : 0;
    if (minutes) *minutes = static_cast<int>(std::clamp<long>(ListItem("Autosave", 2, 10), 1, INT_MAX));
}

bool SetDefaultAutosave(int on, int minutes) {
    return WriteDefaultString("Autosave", std::to_string(on ? 1 : 0) + "," + std::to_string(minutes));
}

void GetDefaultAutoMarkings(std::uint16_t markings[3]) {
    constexpr long kDefaults[3] = {1, 0, 1};
    for (int i = 0; i < 3; ++i) markings[i] = ListItem("Auto Markings", i + 1, kDefaults[i]) != 0 ? 1 : 0;
}

bool SetDefaultAutoMarkings(const std::uint16_t markings[3]) {
    return WriteDefaultString("Auto Markings", JoinList(markings, 3));
}

void GetDefaultScreenCal(std::uint8_t cal[11]) {
    for (int i = 0; i < 11; ++i) {
        long v = ListItem("Screen Calibration", i + 1, i * 10);
        cal[i] = static_cast<std::uint8_t>(v >= 0 && v <= 255 ? v : i * 10);
    }
}

bool SetDefaultScreenCal(const std::uint8_t cal[11]) {
    int values[11];
    for (int i = 0; i < 11; ++i) values[i] = cal[i];
    return WriteDefaultString("Screen Calibration", JoinList(values, 11));
}

void GetDefaultFileAttributes(DefaultAttributes* attributes) {
    if (!attributes) return;
    attributes->dwFlags =
        static_cast<std::uint32_t>(GetIniLong(kUserIni, kDefaultsSection, "Chart Attributes", 3));
    attributes->wUseForNew =
        GetIniInt(kUserIni, kDefaultsSection, "Use Attributes for new chart", 0) != 0 ? 1 : 0;
    attributes->password = GetIniString(kUserIni, kDefaultsSection, "Chart Password", "", kMaxPassword);
    attributes->notice =
        DecodeNoticeText(GetIniString(kUserIni, kDefaultsSection, "Copyright Notice Screen", "", kMaxText));
}

bool SetDefaultFileAttributes(const DefaultAttributes& attributes) {
    bool ok =
        WriteIniLong(kUserIni, kDefaultsSection, "Chart Attributes", static_cast<long>(attributes.dwFlags));
    ok &= WriteDefaultString("Copyright Notice Screen", EncodeNoticeBounded(attributes.notice, kMaxText));
    ok &= WriteDefaultString("Chart Password", TruncateText(attributes.password, kMaxPassword));
    ok &= WriteIniInt(kUserIni, kDefaultsSection, "Use Attributes for new chart", attributes.wUseForNew);
    return ok;
}

std::string GetDefaultCopyrightNotice() {
    return GetIniString(kUserIni, kDefaultsSection, "Copyright Notice", "", kMaxText);
}

bool SetDefaultCopyrightNotice(const std::string& notice) {
    return WriteDefaultString("Copyright Notice", TruncateText(notice, kMaxText));
}

void GetDefaultNewChartSize(TWCSIZE* size) {
    if (!size) return;
    long w = ListItem("Chart Size", 1, 0);
    long h = ListItem("Chart Size", 2, 0);
    bool stored = w >= 1 && w <= kMaxChartSide && h >= 1 && h <= kMaxChartSide;
    size->wWidth = static_cast<std::uint16_t>(stored ? w : kNewChartSide);
    size->wHeight = static_cast<std::uint16_t>(stored ? h : kNewChartSide);
    size->wCountRatioID = static_cast<std::uint16_t>(GetDefaultCountRatioID());
    float x = 0, y = 0; // the record is packed: no pointers into it
    GetDefaultMaterialCount(&x, &y);
    size->fCountX = x;
    size->fCountY = y;
}

bool SetDefaultNewChartSize(const TWCSIZE& size) {
    bool ok =
        WriteDefaultString("Chart Size", std::to_string(size.wWidth) + "," + std::to_string(size.wHeight));
    ok &= SetDefaultCountRatioID(size.wCountRatioID);
    ok &= SetDefaultMaterialCount(size.fCountX, size.fCountY);
    return ok;
}

void GetDefaultMaterialCount(float* countX, float* countY) {
    auto count = [](const char* key) {
        float v = static_cast<float>(GetDefaultFloat(key));
        return std::isfinite(v) && v > 0 ? v : static_cast<float>(kDefaultMaterialCount);
    };
    if (countX) *countX = count("Count Horiz");
    if (countY) *countY = count("Count Vert");
}

bool SetDefaultMaterialCount(float countX, float countY) {
    bool ok = SetDefaultFloat("Count Horiz", countX);
    ok &= SetDefaultFloat("Count Vert", countY);
    return ok;
}

std::uint32_t GetDefaultGridColorref() {
    return ReadColour("Grid Colorref", 0);
}

bool SetDefaultGridColorref(std::uint32_t colour) {
    return WriteColour("Grid Colorref", colour);
}

int GetDefaultCountRatioID() {
    long v = GetDefaultInt("Count Ratio ID");
    return v >= 0 && v <= 0xFFFF ? static_cast<int>(v) : 0;
}

bool SetDefaultCountRatioID(int id) {
    return SetDefaultInt("Count Ratio ID", id);
}

int GetDefaultGridOrigin() {
    long v = GetIniInt(kUserIni, kDefaultsSection, "Grid Origin", 1);
    return v >= 1 && v <= 4 ? static_cast<int>(v) : 1; // the four corners
}

bool SetDefaultGridOrigin(int origin) {
    return WriteIniInt(kUserIni, kDefaultsSection, "Grid Origin", origin);
}

int twGetDefaultThreadType() {
    if (auto v = ReadInt(kUserIni, kDefaultsSection, "Pal Type"); v && ThreadTypeCode(*v))
        return static_cast<int>(*v);
    if (auto v = ReadExtraInt(kDefaultsSection, "Pal Type", ThreadTypeCode)) return static_cast<int>(*v);
    return 1;
}

bool twSetDefaultThreadType(int type) {
    return SetDefaultInt("Pal Type", type);
}

int twGetDefaultThreadBrand() {
    return 2;
}

int twGetDefaultPalette() {
    return static_cast<int>(StoredDefaultInt("Palette").value_or(3));
}

bool twSetDefaultPalette(int palette) {
    return SetDefaultInt("Palette", palette);
}

int GetDefaultUnits() {
    return static_cast<int>(GetDefaultInt("Units"));
}

bool SetDefaultUnits(int units) {
    return SetDefaultInt("Units", units);
}

int GetDefaultPrintUnits() {
    if (auto v = StoredDefaultInt("Print Units")) return static_cast<int>(*v);
    return SystemMeasuresInInches() ? 2 : 0;
}

bool IsExtraVersion(const std::string& key) {
    auto v = ReadExtraInt(kOptionsSection, key, AnyValue);
    return v && *v != 0;
}

std::string DecodeNoticeText(const std::string& stored) {
    std::string out;
    out.reserve(stored.size());
    for (std::size_t i = 0; i < stored.size(); ++i) {
        char c = stored[i];
        if (c == '\\' && i + 1 < stored.size()) {
            char n = stored[i + 1];
            if (n == '\\' || n == 'n' || n == 'r') {
                out += n == '\\' ? '\\' : n == 'n' ? '\n' : '\r';
                ++i;
                continue;
            }
        }
        // Any other backslash is an ordinary character.
        out += c;
    }
    return out;
}

std::string EncodeNoticeText(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\\')
            out += "\\\\";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else
            out += c;
    }
    return out;
}
