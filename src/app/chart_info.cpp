#include "app/chart_info.h"

#include <cstdio>
#include <cstring>

#include "chart/document.h"

using nlohmann::json;

namespace {

enum class F { U8, U16, I16, U32, Float, Text, Colour };

struct FieldDesc {
    const char* name;
    std::size_t offset;
    F type;
    int count; // array length, 1 for a single value
};

#define FIELD(n, t, c)                                                                                       \
    { #n, offsetof(TWCHEADER, n), t, c }
constexpr FieldDesc kHeaderFields[] = {
    FIELD(wWidth, F::U16, 1),
    FIELD(wHeight, F::U16, 1),
    FIELD(nBackstitches, F::U16, 1),
    FIELD(wGridTypeV2, F::U16, 1),
    FIELD(wSectionMarks, F::U16, 8),
    FIELD(nKey, F::U16, 1),
    FIELD(bPCI, F::U16, 1),
    FIELD(wSectionMark9, F::U16, 1),
    FIELD(nCentermarks, F::U16, 1),
    FIELD(nBorders, F::U16, 1),
    FIELD(nLabels, F::U16, 1),
    FIELD(nText, F::U16, 1),
    FIELD(nNotesLen, F::U16, 1),
    FIELD(nKeyUsed, F::U16, 1),
    FIELD(nSymColors, F::U16, 1),
    FIELD(nImports, F::U16, 1),
    FIELD(wCountRatioID, F::U16, 1),
    FIELD(bAttributes, F::U8, 1),
    FIELD(wAutoMarkings3, F::U16, 1),
    FIELD(wAutoMarkings2, F::U16, 1),
    FIELD(wAutoMarkings1, F::U16, 1),
    FIELD(nHalfstitches, F::U16, 1),
    FIELD(nExtrastitches, F::U16, 1),
    FIELD(nScriptLen, F::U16, 1),
    FIELD(cThreadType, F::U8, 1),
    FIELD(cThreadBrand, F::U8, 1),
    FIELD(cWashPercent, F::U8, 1),
    FIELD(cWashBackstitch, F::U8, 1),
    FIELD(cGridShade, F::U8, 6),
    FIELD(cGridLine, F::U8, 6),
    FIELD(cGridColorID, F::U8, 1),
    FIELD(cGridlineType, F::U8, 1),
    FIELD(nUserOffsetX, F::I16, 1),
    FIELD(nUserOffsetY, F::I16, 1),
    FIELD(wGridOrigin, F::U16, 1),
    FIELD(cGridAccent, F::U8, 4),
    FIELD(crBackground, F::Colour, 1),
    FIELD(crGrid, F::Colour, 1),
    FIELD(crCenterMarks, F::Colour, 1),
    FIELD(wOutlineWash, F::U16, 1),
    FIELD(wOutlineBackstitch, F::U16, 1),
    FIELD(wOutlineThickness, F::U16, 1),
    FIELD(crOutline, F::Colour, 1),
    FIELD(cStampstitch, F::U8, 4),
    FIELD(cSymbolLine, F::U8, 1),
    FIELD(cSymbolSize, F::U8, 1),
    FIELD(wPrintOption, F::U16, 1),
    FIELD(cGridOffsetStep, F::U8, 1),
    FIELD(wGridOffsets, F::U16, 4),
    FIELD(fCountX, F::Float, 1),
    FIELD(fCountY, F::Float, 1),
    FIELD(cMaterial, F::U8, 1),
    FIELD(szMaterialColor, F::Text, 10),
    FIELD(dwPrintOutput, F::U32, 1),
    FIELD(wPrintGrid, F::U16, 1),
    FIELD(wPrintRegister, F::U16, 1),
    FIELD(fPrintGridSize, F::Float, 1),
    FIELD(wPrintSizeMode, F::U16, 1),
};
#undef FIELD

json FieldValue(const TWCHEADER* h, const FieldDesc& f) {
    const auto* base = reinterpret_cast<const std::uint8_t*>(h) + f.offset;
    auto one = [&](int i) -> json {
        switch (f.type) {
        case F::U8:
            return base[i];
        case F::U16: {
            std::uint16_t v;
            std::memcpy(&v, base + 2 * i, 2);
            return v;
        }
        case F::I16: {
            std::int16_t v;
            std::memcpy(&v, base + 2 * i, 2);
            return v;
        }
        case F::U32:
        case F::Colour: {
            std::uint32_t v;
            std::memcpy(&v, base + 4 * i, 4);
            return v;
        }
        case F::Float: {
            float v;
            std::memcpy(&v, base + 4 * i, 4);
            return static_cast<double>(v);
        }
        default:
            return nullptr;
        }
    };
    if (f.type == F::Text)
        return std::string(reinterpret_cast<const char*>(base),
                           strnlen(reinterpret_cast<const char*>(base), f.count));
    if (f.count == 1) return one(0);
    json arr = json::array();
    for (int i = 0; i < f.count; ++i) arr.push_back(one(i));
    return arr;
}

std::string BlockText(HGLOBAL block, std::size_t len) {
    if (!block || !len) return "";
    GlobalLockGuard<const char> p(block);
    return std::string(p.get(), std::min(len, p.bytes()));
}

template <typename T, typename Fn> json ListJson(HGLOBAL block, std::size_t count, Fn fn) {
    json arr = json::array();
    if (!block || !count) return arr;
    GlobalLockGuard<const T> p(block);
    count = std::min(count, p.count());
    for (std::size_t i = 0; i < count; ++i) arr.push_back(fn(p[i]));
    return arr;
}

json BordJson(const BORDITEM& b) {
    return {{"Kind", +b.Kind}, {"x1", +b.x1}, {"y1", +b.y1}, {"x2", +b.x2}, {"y2", +b.y2}};
}

std::string Hex(const std::uint8_t* p, std::size_t n) {
    static const char digits[] = "0123456789abcdef";
    std::string s;
    s.reserve(n * 2);
    for (std::size_t i = 0; i < n; ++i) {
        s += digits[p[i] >> 4];
        s += digits[p[i] & 15];
    }
    return s;
}

} // namespace

std::string CatNoText(const char catNo[8]) {
    return std::string(catNo, strnlen(catNo, 8));
}

json ChartToJson(const TWCHEADER* h, double version) {
    json j;
    j["version"] = version;
    for (const FieldDesc& f : kHeaderFields) j[f.name] = FieldValue(h, f);

    j["key"] = ListJson<KEYENTRY>(h->hKey, h->nKey, [](const KEYENTRY& e) {
        return json{{"type", +e.Thread.cType},
                    {"brand", +e.Thread.cBrand},
                    {"CatNo", CatNoText(e.Thread.CatNo)},
                    {"crColor", +e.crColor},
                    {"wSym", +e.wSym},
                    {"crSymNo", +e.crSymNo},
                    {"SymStyle", +e.SymStyle},
                    {"BsStyle", +e.BsStyle},
                    {"cStitchStyle", +e.cStitchStyle},
                    {"cBsOptions", +e.cBsOptions},
                    {"FrenchKnotStyle", +e.FrenchKnotStyle}};
    });
    j["halfstitches"] = ListJson<HALFSTITCH>(h->hHalfstitches, h->nHalfstitches, [](const HALFSTITCH& s) {
        return json{{"KeyNo", {s.KeyNo[0], s.KeyNo[1], s.KeyNo[2], s.KeyNo[3]}},
                    {"x", +s.pt.x},
                    {"y", +s.pt.y},
                    {"Type", +s.Type}};
    });
    j["backstitches"] = ListJson<BACKSTITCH>(h->hBackstitches, h->nBackstitches, [](const BACKSTITCH& b) {
        return json{{"KeyNo", +b.wKeyNo}, {"x1", +b.x1}, {"y1", +b.y1},
                    {"x2", +b.x2},        {"y2", +b.y2}, {"Kind", +b.Kind}};
    });
    j["centermarks"] = ListJson<BORDITEM>(h->hCentermarks, h->nCentermarks, BordJson);
    j["borders"] = ListJson<BORDITEM>(h->hBorders, h->nBorders, BordJson);
    j["labels"] = ListJson<BORDITEM>(h->hLabels, h->nLabels, BordJson);
    j["extrastitches"] =
        ListJson<EXTRASTITCH>(h->hExtrastitches, h->nExtrastitches, [](const EXTRASTITCH& e) {
            return json{{"Kind", +e.Kind}, {"x", +e.x}, {"y", +e.y}, {"KeyNo", +e.wKeyNo}};
        });
    j["text"] = ListJson<TEXTITEM>(h->hText, h->nText, [](const TEXTITEM& t) {
        const LOGFONT32& lf = t.lf;
        json font = {
            {"lfHeight", +lf.lfHeight},
            {"lfWidth", +lf.lfWidth},
            {"lfEscapement", +lf.lfEscapement},
            {"lfOrientation", +lf.lfOrientation},
            {"lfWeight", +lf.lfWeight},
            {"lfItalic", +lf.lfItalic},
            {"lfUnderline", +lf.lfUnderline},
            {"lfStrikeOut", +lf.lfStrikeOut},
            {"lfCharSet", +lf.lfCharSet},
            {"lfOutPrecision", +lf.lfOutPrecision},
            {"lfClipPrecision", +lf.lfClipPrecision},
            {"lfQuality", +lf.lfQuality},
            {"lfPitchAndFamily", +lf.lfPitchAndFamily},
            {"lfFaceName", std::string(lf.lfFaceName, strnlen(lf.lfFaceName, sizeof lf.lfFaceName))}};
        std::string s;
        if (t.hString) {
            GlobalLockGuard<const char> p(t.hString);
            s.assign(p.get(), strnlen(p.get(), p.bytes()));
        }
        return json{{"font", font},      {"height", +t.cHeight}, {"color", +t.cColor},
                    {"length", +t.wLen}, {"left", +t.left},      {"top", +t.top},
                    {"right", +t.right}, {"bottom", +t.bottom},  {"string", s}};
    });
    j["notes"] = BlockText(h->hNotes, h->nNotesLen);
    j["galleryScript"] = BlockText(h->hGalleryScript, h->nScriptLen);
    if (h->bAttributes && h->hAttributes) {
        GlobalLockGuard<const ATTRIBUTES> a(h->hAttributes);
        j["attributes"] = {{"flags", +a->dwFlags},
                           {"useForNew", +a->wUseForNew},
                           {"password", std::string(a->szPassword, strnlen(a->szPassword, 32))},
                           {"notice", std::string(a->szNotice, strnlen(a->szNotice, 256))}};
    } else {
        j["attributes"] = nullptr;
    }
    if (h->bPCI && h->hPCI) {
        GlobalLockGuard<const std::uint8_t> p(h->hPCI);
        j["pci"] = Hex(p.get(), std::min(p.bytes(), sizeof(PCIBLOCK)));
    } else {
        j["pci"] = nullptr;
    }
    json counts = json::array();
    if (HGLOBAL c = twCountStitches(h)) {
        {
            GlobalLockGuard<const std::uint32_t> p(c);
            for (std::size_t i = 0; i < h->nKey; ++i) counts.push_back(p[i]);
        }
        twFreeCount(&c);
    }
    j["stitchCounts"] = counts;
    return j;
}

std::string ChartToText(const TWCHEADER* h, double version) {
    json j = ChartToJson(h, version);
    std::string out;
    char line[512];
    std::snprintf(line, sizeof line, "File version      %.2f\n", version);
    out += line;
    std::snprintf(line, sizeof line, "Size              %u x %u cells\n", h->wWidth, h->wHeight);
    out += line;
    out += "\nHeader\n";
    for (const FieldDesc& f : kHeaderFields) {
        std::snprintf(line, sizeof line, "  %-20s %s\n", f.name, j[f.name].dump().c_str());
        out += line;
    }
    out += "\nKey (" + std::to_string(h->nKey) + " entries)\n";
    out += "  No  Type Brand CatNo     Colour   Symbol SymColour Style  Stitches\n";
    const json& counts = j["stitchCounts"];
    for (std::size_t i = 0; i < j["key"].size(); ++i) {
        const json& e = j["key"][i];
        std::uint32_t c = e["crColor"];
        std::snprintf(line, sizeof line, "  %3zu %4d %5d %-8s  #%02x%02x%02x %6d %9d %5d %9u\n", i + 1,
                      e["type"].get<int>(), e["brand"].get<int>(), e["CatNo"].get<std::string>().c_str(),
                      GetRValue(c), GetGValue(c), GetBValue(c), e["wSym"].get<int>(), e["crSymNo"].get<int>(),
                      e["SymStyle"].get<int>(), i < counts.size() ? counts[i].get<unsigned>() : 0u);
        out += line;
    }
    out += "\nLists\n";
    const char* lists[] = {"halfstitches", "backstitches",  "centermarks", "borders",
                           "labels",       "extrastitches", "text"};
    for (const char* name : lists) {
        std::snprintf(line, sizeof line, "  %-14s %zu\n", name, j[name].size());
        out += line;
    }
    std::snprintf(line, sizeof line, "  %-14s %u\n", "imports", h->nImports);
    out += line;
    std::snprintf(line, sizeof line, "  %-14s %u bytes\n", "notes", h->nNotesLen);
    out += line;
    std::snprintf(line, sizeof line, "  %-14s %u bytes\n", "galleryScript", h->nScriptLen);
    out += line;
    out += std::string("  attributes     ") + (j["attributes"].is_null() ? "none" : "present") + "\n";
    out += std::string("  pci            ") + (j["pci"].is_null() ? "none" : "present") + "\n";
    return out;
}
