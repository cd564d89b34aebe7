// The symbol set.  symbols SOURCE_FILE
//
// Each symbol of the source (resources/symbols/README.md) becomes a SYMBOL resource (its shape
// text) and a BITMAP resource (16 × 16, 1 bit), both named by the symbol number. The bitmap is the
// shape rendered at 16 pixels unless the source gives hand-tuned pixels.
#include <cctype>
#include <set>

#include "mqrc/kinds.h"
#include "platform/paths.h"
#include "resources/resbitmap.h"
#include "resources/symbol_shape.h"

namespace {

// Symbol numbers the set may use: the second symbol set's block.
constexpr unsigned kLowestSymbol = 20000;
constexpr unsigned kHighestSymbol = 20600;
// A hand-tuned bitmap must still look like its shape.
constexpr int kMinHandTunedAgreement = 200; // of 256 pixels

struct SourceSymbol {
    unsigned number = 0;
    int line = 0;
    std::vector<std::string> items;
    std::vector<std::string> rows; // hand-tuned pixels, empty when rendered
};

bool IsIndented(const std::string& s) {
    return !s.empty() && (s[0] == ' ' || s[0] == '\t');
}

std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return "";
    std::size_t e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

bool ParseSource(const std::vector<std::string>& lines, std::vector<SourceSymbol>& out, std::string& error) {
    std::set<unsigned> seen;
    int rowsWanted = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const int lineNo = static_cast<int>(i) + 1;
        const std::string text = Trim(lines[i]);
        auto fail = [&](const std::string& why) {
            error = "line " + std::to_string(lineNo) + ": " + why;
            return false;
        };
        if (rowsWanted > 0) {
            if (!IsIndented(lines[i]) || text.size() != kSymbolBitmapSide ||
                text.find_first_not_of(".#") != std::string::npos)
                return fail("a bitmap row is 16 characters '.' or '#'");
            out.back().rows.push_back(text);
            --rowsWanted;
            continue;
        }
        if (text.empty() || text[0] == '#') continue;
        if (!IsIndented(lines[i])) {
            std::size_t digits = 0;
            while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) ++digits;
            if (digits == 0 || digits > 5 ||
                (digits < text.size() && text[digits] != ' ' && text[digits] != '\t'))
                return fail("a symbol starts with its number");
            unsigned number = static_cast<unsigned>(std::stoul(text.substr(0, digits)));
            if (number <= kLowestSymbol || number > kHighestSymbol)
                return fail("symbol " + std::to_string(number) + " is outside 20001-20600");
            if (!seen.insert(number).second)
                return fail("symbol " + std::to_string(number) + " appears twice");
            out.push_back({number, lineNo, {}, {}});
            continue;
        }
        if (out.empty()) return fail("an indented line before the first symbol");
        if (text == "bitmap") {
            if (!out.back().rows.empty()) return fail("a second bitmap");
            rowsWanted = kSymbolBitmapSide;
            continue;
        }
        out.back().items.push_back(text);
    }
    if (rowsWanted > 0) {
        error = "the last bitmap is cut short";
        return false;
    }
    return true;
}

ResBitmap BitmapFromRows(const std::vector<std::string>& rows) {
    ResBitmap bmp;
    bmp.width = bmp.height = kSymbolBitmapSide;
    bmp.bits = 1;
    bmp.pixels.assign(bmp.Stride() * bmp.height, 0);
    for (int y = 0; y < bmp.height; ++y)
        for (int x = 0; x < bmp.width; ++x)
            if (rows[y][x] == '#') bmp.pixels[y * bmp.Stride() + x / 8] |= 0x80 >> (x % 8);
    return bmp;
}

int Agreement(const ResBitmap& a, const ResBitmap& b) {
    int same = 0;
    for (int y = 0; y < kSymbolBitmapSide; ++y)
        for (int x = 0; x < kSymbolBitmapSide; ++x) same += a.Ink(x, y) == b.Ink(x, y);
    return same;
}

} // namespace

bool CompileSymbols(const CompileContext& ctx, mqr::ArchiveWriter& out, std::string& error) {
    if (ctx.args.size() != 1) {
        error = "symbols needs SOURCE_FILE";
        return false;
    }
    std::vector<std::string> lines;
    if (!ReadLines(PathJoin(ctx.sourceDir, ctx.args[0]), lines)) {
        error = "cannot read " + ctx.args[0];
        return false;
    }
    std::vector<SourceSymbol> symbols;
    if (!ParseSource(lines, symbols, error)) {
        error = ctx.args[0] + ": " + error;
        return false;
    }
    for (const SourceSymbol& sym : symbols) {
        const std::string where = ctx.args[0] + ": line " + std::to_string(sym.line) + ": symbol " +
                                  std::to_string(sym.number) + ": ";
        std::string text;
        for (const std::string& item : sym.items) text += (text.empty() ? "" : "\n") + item;
        SymbolShape shape;
        std::string why;
        if (!TW_ParseSymbolShape(text, &shape, &why)) {
            error = where + why;
            return false;
        }
        ResBitmap rendered = TW_SymbolShapeBitmap(shape, kSymbolBitmapSide);
        ResBitmap bmp = rendered;
        if (!sym.rows.empty()) {
            bmp = BitmapFromRows(sym.rows);
            if (Agreement(bmp, rendered) < kMinHandTunedAgreement) {
                error = where + "the hand-tuned bitmap does not match the shape";
                return false;
            }
        }
        const std::string name = mqr::Id(sym.number);
        if (!out.Add("SYMBOL", name, std::vector<std::uint8_t>(text.begin(), text.end())) ||
            !out.Add("BITMAP", name, SerializeResBitmap(bmp))) {
            error = where + "duplicate resource";
            return false;
        }
    }
    return true;
}
