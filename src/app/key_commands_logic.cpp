#include "app/key_commands_logic.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "chart/document.h"
#include "platform/memory.h"
#include "platform/messages.h"
#include "platform/string_ids_key.h"
#include "resources/thread_ranges.h"
#include "threads/counts.h"
#include "threads/key.h"
#include "threads/key_symbols.h"
#include "threads/key_transfer.h"
#include "threads/quantity.h"
#include "threads/thread_lib.h"
#include "threads/thread_types.h"

namespace {

constexpr unsigned kKeyCommands[] = {
    kCmdKeyInfo,      kCmdThreadColours, kCmdDefaultBrand, kCmdAddKeyEntry,  kCmdThreadColour,
    kCmdStitchStyle,  kCmdAddEntries,    kCmdDeleteEntry,  kCmdMoveEntry,    kCmdSwapEntries,
    kCmdMergeEntries, kCmdMergeSeveral,  kCmdCopyEntry,    kCmdMatchColours, kCmdOrderKey,
    kCmdMatchSymbols, kCmdTidyKey,       kCmdSavePalette,  kCmdLoadPalette,
};

// ---- fingerprint ------------------------------------------------------------------------------------

constexpr std::uint64_t kFnvOffset = 14695981039346656037ull;
constexpr std::uint64_t kFnvPrime = 1099511628211ull;

void Mix(std::uint64_t* hash, const void* bytes, std::size_t size) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    std::uint64_t v = *hash;
    for (std::size_t i = 0; i < size; ++i) v = (v ^ p[i]) * kFnvPrime;
    *hash = v;
}

// The first `count` records of a block, as far as the block holds them; the count goes in too, so
// that moving a record between lists cannot hide.
template <typename T> void MixList(std::uint64_t* hash, HGLOBAL block, std::size_t count) {
    const std::size_t n = block ? std::min(count, GlobalSize(block) / sizeof(T)) : 0;
    Mix(hash, &n, sizeof n);
    if (!n) return;
    GlobalLockGuard<const T> list(block);
    Mix(hash, &list[0], n * sizeof(T));
}

std::string CodeWord(int code, bool brand) {
    if (!code) return {};
    std::string word;
    if (brand)
        twThreadBrandWordToStr(code, word);
    else
        twThreadTypeWordToStr(code, word);
    return word.empty() ? std::to_string(code) : word;
}

void AppendMissing(std::vector<int>& codes, int code) {
    if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
}

bool IsPickableCode(int code) {
    return code > 0 && code < 253;
}

// Whether a picker with these flags offers ranges of the type.
bool IsOffered(int flags, int type) {
    return ((flags & kPickThreads) && (IsThreadType(type) || IsTileType(type))) ||
           ((flags & kPickBeads) && IsBeadType(type)) || ((flags & kPickFabrics) && IsMaterial(type));
}

} // namespace

bool IsKeyCommand(unsigned command) {
    return std::find(std::begin(kKeyCommands), std::end(kKeyCommands), command) != std::end(kKeyCommands);
}

bool IsKeyCommandEnabled(unsigned command, const TWCHEADER* h, int choice) {
    if (!h || !IsKeyCommand(command)) return false;
    const int count = GetKeyCount(h);
    const bool chosen = choice >= 1 && choice <= count;
    switch (command) {
    case kCmdAddKeyEntry:
    case kCmdAddEntries:
        return count < kMaxKeyEntries;
    case kCmdThreadColour:
    case kCmdStitchStyle:
    case kCmdDeleteEntry:
        return chosen;
    case kCmdMoveEntry:
    case kCmdSwapEntries:
    case kCmdMergeEntries:
    case kCmdMergeSeveral:
    case kCmdCopyEntry:
        return chosen && count >= 2;
    case kCmdOrderKey:
        return count >= 2;
    case kCmdThreadColours:
    case kCmdMatchColours:
    case kCmdMatchSymbols:
        return count >= 1;
    default:
        return true;
    }
}

bool KeyCommandChangesChart(unsigned command) {
    return IsKeyCommand(command) && command != kCmdKeyInfo && command != kCmdSavePalette;
}

std::uint64_t KeyChartFingerprint(const TWCHEADER* h) {
    std::uint64_t hash = kFnvOffset;
    if (!h) return hash;
    TWCHEADER header = *h;
    HGLOBAL* slots = TwcSlots(&header);
    for (int i = 0; i < 15; ++i) slots[i] = 0;
    Mix(&hash, &header, sizeof header);

    const int keys = GetKeyCount(h);
    Mix(&hash, &keys, sizeof keys);
    for (int n = 1; n <= keys; ++n) {
        KEYENTRY e{};
        GetKeyEntry(h, n, &e);
        ClearKeyEntryHandles(&e);
        Mix(&hash, &e, sizeof e);
    }
    MixList<std::uint16_t>(&hash, h->hStitches, std::size_t{h->wWidth} * h->wHeight);
    MixList<HALFSTITCH>(&hash, h->hHalfstitches, h->nHalfstitches);
    MixList<EXTRASTITCH>(&hash, h->hExtrastitches, h->nExtrastitches);
    MixList<BACKSTITCH>(&hash, h->hBackstitches, h->nBackstitches);
    return hash;
}

// ---- key information ----------------------------------------------------------------------------------

KeyInfo GetKeyInfo(const TWCHEADER* h) {
    KeyInfo info;
    const int count = GetKeyCount(h);
    if (!h) return info;
    info.countPerInch = CountToPerInch(GetChartMeanCount(h));
    if (!count) return info;
    HGLOBAL hCounts = twCountStitches(h);
    HGLOBAL hKnots = twCountFrenchKnots(h);
    {
        GlobalLockGuard<const std::uint32_t> counts(hCounts);
        GlobalLockGuard<const std::uint32_t> knots(hKnots);
        info.rows.reserve(static_cast<std::size_t>(count));
        for (int n = 1; n <= count; ++n) {
            KEYENTRY e{};
            GetKeyEntry(h, n, &e);
            const std::size_t at = static_cast<std::size_t>(n - 1);
            KeyInfoRow row;
            row.entry = n;
            row.colour = e.crColor & 0xFFFFFF;
            row.catNo = CatNoToString(e.Thread.CatNo);
            row.brand = CodeWord(e.Thread.cBrand, true);
            row.type = CodeWord(e.Thread.cType, false);
            row.stitches = counts && at < counts.count() ? counts[at] : 0;
            row.frenchKnots = knots && at < knots.count() ? knots[at] : 0;
            const double qty = RoundSkeinQtyTenths(GetKeyEntrySkeinQty(h, e, row.stitches));
            row.skeins = SkeinQtyText(row.stitches, qty, false);
            if (row.stitches) ++info.used;
            info.total += row.stitches;
            info.rows.push_back(std::move(row));
        }
    }
    if (hCounts) twFreeCount(&hCounts);
    if (hKnots) twFreeCount(&hKnots);
    return info;
}

// ---- the thread pickers ---------------------------------------------------------------------------------

std::vector<int> PickerBrandCodes(int flags, int current) {
    std::vector<int> codes = GetThreadBrandComboCodes(flags);
    for (const ThreadRangeId& id : TW_ListThreadRanges())
        if (IsPickableCode(static_cast<int>(id.brand)) && IsOffered(flags, static_cast<int>(id.type)))
            AppendMissing(codes, static_cast<int>(id.brand));
    if (IsPickableCode(current)) AppendMissing(codes, current);
    return codes;
}

std::vector<int> PickerTypeCodes(int flags, int brand, int current) {
    std::vector<int> codes = GetThreadTypeComboCodes(flags, brand);
    for (const ThreadRangeId& id : TW_ListThreadRanges())
        if (static_cast<int>(id.brand) == brand && IsPickableCode(static_cast<int>(id.type)) &&
            IsOffered(flags, static_cast<int>(id.type)))
            AppendMissing(codes, static_cast<int>(id.type));
    if (IsPickableCode(current)) AppendMissing(codes, current);
    return codes;
}

std::string BrandWordOrNumber(int brand) {
    return CodeWord(brand, true);
}

std::string TypeWordOrNumber(int type) {
    return CodeWord(type, false);
}

std::vector<PickedThread> RangeThreads(int brand, int type) {
    std::vector<PickedThread> out;
    HGLOBAL range = twLoadThreadRange(brand, type);
    if (!range) return out;
    const int n = CountThreadResourceEntries(range);
    try {
        out.reserve(static_cast<std::size_t>(std::max(n, 0)));
        for (int i = 1; i <= n; ++i) {
            PickedThread t;
            t.brand = brand;
            t.type = type;
            GetThreadResourceEntryCatNo(range, i, t.catNo);
            if (IsCatNoEmpty(t.catNo)) break;
            t.colour = GetThreadResourceEntryCr(range, i) & 0xFFFFFF;
            out.push_back(t);
        }
    } catch (const std::bad_alloc&) {
        out.clear();
    }
    GlobalFree(range);
    return out;
}

bool FindRangeThread(int brand, int type, const std::string& typed, PickedThread* out) {
    if (typed.empty() || typed.size() > kCatNoLen) return false;
    char catNo[kCatNoLen];
    StringToCatNo(catNo, typed);
    COLORREF colour = 0;
    if (!twSelectApproxThreadFromLib(type, brand, catNo, &colour)) return false;
    out->brand = brand;
    out->type = type;
    CopyCatNo(out->catNo, catNo);
    out->colour = colour & 0xFFFFFF;
    return true;
}

KEYENTRY WithThread(const KEYENTRY& entry, const PickedThread& thread) {
    KEYENTRY e = entry;
    e.Thread.cBrand = static_cast<std::uint8_t>(std::clamp(thread.brand, 0, 255));
    e.Thread.cType = static_cast<std::uint8_t>(std::clamp(thread.type, 0, 255));
    CopyCatNo(e.Thread.CatNo, thread.catNo);
    e.crColor = thread.colour & 0xFFFFFF;
    FixKeyEntry(&e);
    return e;
}

// ---- operations
// ---------------------------------------------------------------------------------------------

int AddThreadKeyEntry(TWCHEADER* h, const PickedThread& thread) {
    if (!h || GetKeyCount(h) >= kMaxKeyEntries) return 0;
    KEYENTRY e;
    GetChartDefaultKeyEntry(h, &e);
    e = WithThread(e, thread);
    e.wSym = static_cast<std::uint16_t>(GetNextUnusedSym(h, static_cast<int>(kFirstSymbol)));
    const int n = AddKeyEntry(h, &e);
    if (n) SelectKeyChoice(h, n);
    return n;
}

std::vector<std::int32_t> MergeSeveralTable(int count, const std::vector<int>& merged, int into,
                                            bool remove) {
    if (count < 1 || into < 1 || into > count) return {};
    std::vector<char> goes;
    std::vector<std::int32_t> table;
    try {
        goes.assign(static_cast<std::size_t>(count), 0);
        table.assign(static_cast<std::size_t>(count), 0);
    } catch (const std::bad_alloc&) {
        return {};
    }
    bool any = false;
    for (int e : merged) {
        if (e < 1 || e > count || e == into) continue;
        goes[static_cast<std::size_t>(e - 1)] = 1;
        any = true;
    }
    if (!any) return {};
    if (!remove) {
        for (int e = 1; e <= count; ++e)
            table[static_cast<std::size_t>(e - 1)] = goes[std::size_t(e - 1)] ? into : e;
        return table;
    }
    int next = 1;
    for (int e = 1; e <= count; ++e)
        if (!goes[static_cast<std::size_t>(e - 1)]) table[static_cast<std::size_t>(e - 1)] = next++;
    const std::int32_t target = table[static_cast<std::size_t>(into - 1)];
    for (int e = 1; e <= count; ++e)
        if (goes[static_cast<std::size_t>(e - 1)]) table[static_cast<std::size_t>(e - 1)] = -target;
    return table;
}

int MergeSeveralKeyEntries(TWCHEADER* h, const std::vector<int>& merged, int into, unsigned options) {
    const int count = GetKeyCount(h);
    const bool remove = options & kMergeDeleteEntry;
    std::vector<std::int32_t> table = MergeSeveralTable(count, merged, into, remove);
    if (table.empty()) return 0;
    const unsigned kinds = options & kKindAll;
    if (remove) return KeyTransfer(h, table.data(), count, kinds) ? 1 : 0;
    if (!StitchKeyTransfer(h, table.data(), count, kinds)) return 0;
    const KeyViewHooks& hooks = GetKeyViewHooks();
    if (hooks.keyChanged) hooks.keyChanged(false);
    if (hooks.chartChanged) hooks.chartChanged();
    return 1;
}

unsigned GetKeyEntriesKinds(const TWCHEADER* h, const std::vector<int>& entries) {
    unsigned kinds = 0;
    for (int e : entries) kinds |= GetKeyEntryKinds(h, e);
    return kinds;
}

int SetChartDefaultThread(TWCHEADER* h, int brand, int type) {
    if (!h || brand < 0 || brand > 255 || type < 0 || type > 255) return 0;
    if (h->cThreadBrand == brand && h->cThreadType == type) return 0;
    KEYENTRY e;
    GetChartDefaultKeyEntry(h, &e);
    e.Thread.cBrand = static_cast<std::uint8_t>(brand);
    e.Thread.cType = static_cast<std::uint8_t>(type);
    SetChartDefaultKeyEntry(h, &e);
    return 1;
}

int UpdateKeyLibraryColours(HWND owner, TWCHEADER* h) {
    if (!h) return 0;
    const int differ = UpdatePalLibColors(h, false);
    if (!differ) {
        twMessageBoxNum(owner, IDS_KEY_LIB_COLOURS_SAME, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (twMessageBoxNum(owner, IDS_KEY_LIB_COLOURS_DIFFER, MB_YESNO | MB_ICONQUESTION,
                        {Arg(unsigned(differ))}) != IDYES)
        return 0;
    const int changed = UpdatePalLibColors(h, true);
    ReleaseKeyHandles(h);
    const KeyViewHooks& hooks = GetKeyViewHooks();
    if (hooks.keyChanged) hooks.keyChanged(false);
    if (hooks.chartChanged) hooks.chartChanged();
    return changed;
}
