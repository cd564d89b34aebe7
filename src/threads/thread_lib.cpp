#include "threads/thread_lib.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>

#include "chart/chartfile.h"
#include "convert/colour.h"
#include "platform/file.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "resources/library.h"
#include "resources/thread_ranges.h"
#include "threads/key.h"
#include "threads/thread_types.h"

static_assert(kLibHeaderBytes == kThreadRangeHeaderBytes && sizeof(LIBTHREAD) == kLibThreadBytes);

namespace {

constexpr int kMaxCode = 255;
constexpr unsigned kLibCompat = 200;
constexpr const char* kLibFileType = "LIB File";
// A custom library holds at most this many threads; a longer file is not one of ours.
constexpr std::size_t kMaxCustomThreads = 65535;
// ReduceLibToTone keeps threads within this colour difference of a lightness step.
constexpr std::uint32_t kMaxToneDifference = 300;
constexpr int kToneSteps = 21;

bool IsCode(int v) {
    return v >= 0 && v <= kMaxCode;
}

FILEHEADER LibHeader() {
    FILEHEADER fh{};
    std::memcpy(fh.szMaker, kChartMaker, std::strlen(kChartMaker));
    std::memcpy(fh.szVersion, kChartVersionText, std::strlen(kChartVersionText));
    std::memcpy(fh.szType, kLibFileType, std::strlen(kLibFileType));
    fh.wFullCompat = kLibCompat;
    fh.wPartialCompat = kLibCompat;
    return fh;
}

bool IsBlank(const LIBTHREAD& t) {
    return t.CatNo[0] == 0 && t.crColor == 0;
}

// Case-sensitive over 8 characters, stopping where both numbers end.
bool SameCatNo(const char* a, const char* b) {
    return std::strncmp(a, b, kCatNoLen) == 0;
}

// A locked range: its threads (from 1) as far as the block holds them.
class RangeLock {
public:
    explicit RangeLock(HGLOBAL h) : lock_(h) {}
    explicit operator bool() const { return bool(lock_); }
    std::uint8_t* bytes() const { return lock_.get(); }
    std::size_t size() const { return lock_.bytes(); }
    std::size_t Slots() const {
        return size() < kLibHeaderBytes ? 0 : (size() - kLibHeaderBytes) / sizeof(LIBTHREAD);
    }
    LIBTHREAD* At(std::size_t i) const {
        if (i == 0 || i > Slots()) return nullptr;
        return reinterpret_cast<LIBTHREAD*>(bytes() + kLibHeaderBytes) + (i - 1);
    }
    int Count() const {
        if (!lock_) return 0;
        return static_cast<int>(TW_CountThreadRangeRes(ThreadRangeRes{bytes(), size()}));
    }

private:
    GlobalLockGuard<std::uint8_t> lock_;
};

// Grows the block so that it holds `count` threads and the two blank ones after them.
bool EnsureRoom(HGLOBAL range, std::size_t count) {
    if (GlobalSize(range) >= kLibHeaderBytes + sizeof(LIBTHREAD) * (count + 2)) return true;
    return GlobalReAlloc(range, ThreadLibBytes(count), GMEM_MOVEABLE) != 0;
}

// Writes `thread` as thread `count + 1` of a range of `count`; false when memory ran out.
bool AppendThread(HGLOBAL range, int count, const LIBTHREAD& thread) {
    if (!EnsureRoom(range, static_cast<std::size_t>(count) + 1)) return false;
    {
        RangeLock r(range);
        LIBTHREAD* t = r.At(static_cast<std::size_t>(count) + 1);
        if (!t) return false;
        *t = thread;
    }
    TerminateThreadLib(range, count + 1);
    return true;
}

std::vector<LIBTHREAD> ReadThreads(HGLOBAL range) {
    std::vector<LIBTHREAD> threads;
    RangeLock r(range);
    const int n = r.Count();
    for (int i = 1; i <= n; ++i) threads.push_back(*r.At(static_cast<std::size_t>(i)));
    return threads;
}

KEYENTRY DefaultKeyEntry() {
    KEYENTRY e;
    twGetDefaultKeyEntry(&e);
    return e;
}

KEYENTRY RangeKeyEntry(const KEYENTRY& base, int type, int brand, const LIBTHREAD& t, int index) {
    KEYENTRY e = base;
    e.Thread.cType = static_cast<std::uint8_t>(type);
    e.Thread.cBrand = static_cast<std::uint8_t>(brand);
    CopyCatNo(e.Thread.CatNo, t.CatNo);
    e.crColor = t.crColor;
    e.wSym = static_cast<std::uint16_t>(20001 + index);
    return e;
}

} // namespace

// ---- loading ------------------------------------------------------------------------------------

HGLOBAL NewThreadLib(std::size_t count) {
    HGLOBAL h = GlobalAlloc(GHND, ThreadLibBytes(count));
    if (!h) return 0;
    const FILEHEADER fh = LibHeader();
    RangeLock r(h);
    std::memcpy(r.bytes(), &fh, sizeof fh);
    return h;
}

int TerminateThreadLib(HGLOBAL range, int count) {
    RangeLock r(range);
    if (!r || count < 0) return 0;
    for (std::size_t i = static_cast<std::size_t>(count) + 1; i <= static_cast<std::size_t>(count) + 2; ++i) {
        if (LIBTHREAD* t = r.At(i)) {
            t->CatNo[0] = 0;
            t->crColor = 0;
        }
    }
    return 1;
}

HGLOBAL twLoadThreadLibResource(int brandName, int type) {
    if (brandName < 0 || !IsCode(type)) return 0;
    std::size_t size = 0;
    const std::uint8_t* p =
        TW_FindThreadRange(static_cast<unsigned>(brandName), static_cast<unsigned>(type), &size);
    if (!TW_IsThreadRangeHeaderOK(p, size)) return 0;
    const std::size_t present = (size - kLibHeaderBytes) / sizeof(LIBTHREAD);
    std::size_t n = 0;
    for (; n < present; ++n) {
        LIBTHREAD t;
        std::memcpy(&t, p + kLibHeaderBytes + n * sizeof t, sizeof t);
        // The generic brand's range opens with a colour-only black that looks like a terminator.
        if (IsBlank(t) && !(n == 0 && brandName == kGenericThreadBrand)) break;
    }
    HGLOBAL h = GlobalAlloc(GHND, ThreadLibBytes(n));
    if (!h) return 0;
    RangeLock r(h);
    std::memcpy(r.bytes(), p, kLibHeaderBytes + n * sizeof(LIBTHREAD));
    return h;
}

HGLOBAL twLoadThreadRange(int brand, int type) {
    if (!IsCode(brand) || !IsCode(type)) return 0;
    HGLOBAL range = twLoadThreadLibResource(brand, type);
    if (!range) return 0;
    if (GetDefaultInt("Calibrate Threads")) {
        if (HGLOBAL custom = twLoadThreadLibCustom(brand, type)) {
            CustomiseThreadLib(&range, custom);
            GlobalFree(custom);
        }
    }
    return range;
}

HGLOBAL twLoadThreadRangeTone(int brand, int type, int tone) {
    if (tone != 1 && tone != 2) return twLoadThreadRange(brand, type);
    if (!IsCode(brand)) return 0;
    if (HGLOBAL toned = twLoadThreadLibResource(brand + kToneNames[tone], type)) return toned;
    HGLOBAL range = twLoadThreadRange(brand, type);
    if (range && !ReduceLibToTone(&range, tone)) {
        GlobalFree(range);
        return 0;
    }
    return range;
}

// ---- reading ------------------------------------------------------------------------------------

int CountThreadResourceEntries(HGLOBAL range) {
    return RangeLock(range).Count();
}

int GetThreadResourceEntryCatNo(HGLOBAL range, int i, char catNo[8]) {
    std::memset(catNo, 0, kCatNoLen);
    RangeLock r(range);
    const LIBTHREAD* t = i > 0 ? r.At(static_cast<std::size_t>(i)) : nullptr;
    if (!t) return 0;
    CopyCatNo(catNo, t->CatNo);
    return 1;
}

COLORREF GetThreadResourceEntryCr(HGLOBAL range, int i) {
    RangeLock r(range);
    const LIBTHREAD* t = i > 0 ? r.At(static_cast<std::size_t>(i)) : nullptr;
    return t ? t->crColor : 0;
}

int twGetThreadResourcePos(HGLOBAL range, const char* catNo, COLORREF colour) {
    RangeLock r(range);
    const int n = r.Count();
    for (int i = 1; i <= n; ++i) {
        const LIBTHREAD* t = r.At(static_cast<std::size_t>(i));
        if (!SameCatNo(t->CatNo, catNo)) continue;
        if (catNo[0] == 0 && t->crColor != colour) continue;
        return i;
    }
    return 0;
}

int GetThreadResourcePos(HGLOBAL range, const KEYENTRY& entry) {
    return twGetThreadResourcePos(range, entry.Thread.CatNo, entry.crColor);
}

int GetThreadLibEntryCrFromCatNo(HGLOBAL range, const char* catNo, COLORREF* colour) {
    const int pos = twGetThreadResourcePos(range, catNo, 0);
    if (pos) *colour = GetThreadResourceEntryCr(range, pos);
    return pos ? 1 : 0;
}

int IsCatnoInThreadLib(HGLOBAL range, const char* catNo) {
    return twGetThreadResourcePos(range, catNo, 0) ? 1 : 0;
}

// ---- editing ------------------------------------------------------------------------------------

int AddThreadLibEntry(HGLOBAL* range, const LIBTHREAD& thread, COLORREF colour) {
    if (!range) return 0;
    if (!*range) {
        *range = NewThreadLib(0);
        if (!*range) return 0;
    }
    if (const int pos = twGetThreadResourcePos(*range, thread.CatNo, colour)) {
        RangeLock r(*range);
        r.At(static_cast<std::size_t>(pos))->crColor = colour;
        return 1;
    }
    LIBTHREAD t = thread;
    t.crColor = colour;
    return AppendThread(*range, CountThreadResourceEntries(*range), t) ? 1 : 0;
}

int DeleteThreadLibEntry(HGLOBAL range, const char* catNo) {
    RangeLock r(range);
    const int n = r.Count();
    for (int i = 1; i <= n; ++i) {
        if (!SameCatNo(r.At(static_cast<std::size_t>(i))->CatNo, catNo)) continue;
        std::memmove(r.At(static_cast<std::size_t>(i)), r.At(static_cast<std::size_t>(i) + 1),
                     sizeof(LIBTHREAD) * static_cast<std::size_t>(n - i));
        std::memset(r.At(static_cast<std::size_t>(n)), 0, sizeof(LIBTHREAD));
        TerminateThreadLib(range, n - 1);
        return 1;
    }
    return 0;
}

int CustomiseThreadLib(HGLOBAL* range, HGLOBAL custom) {
    if (!range || !*range || !custom) return 0;
    int n = CountThreadResourceEntries(*range);
    int changed = 0;
    for (const LIBTHREAD& c : ReadThreads(custom)) {
        int pos = 0;
        {
            RangeLock r(*range);
            for (int i = 1; i <= n && !pos; ++i)
                if (SameCatNo(r.At(static_cast<std::size_t>(i))->CatNo, c.CatNo)) pos = i;
            if (pos) *r.At(static_cast<std::size_t>(pos)) = c;
        }
        if (!pos) {
            if (!AppendThread(*range, n, c)) break;
            ++n;
        }
        ++changed;
    }
    return changed;
}

int ReduceLibToTone(HGLOBAL* range, int tone) {
    float hue, saturation;
    if (tone == 1) {
        hue = 30;
        saturation = 60;
    } else if (tone == 2) {
        hue = 0;
        saturation = 0;
    } else {
        return 0;
    }
    if (!range || !*range) return 0;
    COLORREF refs[kToneSteps];
    for (int i = 0; i < kToneSteps; ++i)
        HSLtoCOLORREF(hue, saturation, static_cast<float>(i * 100) / (kToneSteps - 1), &refs[i]);

    int kept[kToneSteps] = {};
    std::uint32_t keptDiff[kToneSteps] = {};
    HGLOBAL reduced = GlobalAlloc(GHND, kLibHeaderBytes + sizeof(LIBTHREAD) * (kToneSteps + 1));
    if (!reduced) return 0;
    {
        RangeLock in(*range);
        RangeLock out(reduced);
        if (!in || in.size() < kLibHeaderBytes) {
            GlobalFree(reduced);
            return 0;
        }
        const int n = in.Count();
        for (int e = 1; e <= n; ++e) {
            const COLORREF c = in.At(static_cast<std::size_t>(e))->crColor;
            int nearest = 0;
            std::uint32_t best = GetColorDifference(c, refs[0]);
            for (int i = 1; i < kToneSteps; ++i) {
                const std::uint32_t d = GetColorDifference(c, refs[i]);
                if (d < best) {
                    best = d;
                    nearest = i;
                }
            }
            if (!kept[nearest] || best < keptDiff[nearest]) {
                kept[nearest] = e;
                keptDiff[nearest] = best;
            }
        }
        std::memcpy(out.bytes(), in.bytes(), kLibHeaderBytes);
        std::size_t j = 0;
        for (int i = 0; i < kToneSteps; ++i)
            if (kept[i] && keptDiff[i] <= kMaxToneDifference)
                *out.At(++j) = *in.At(static_cast<std::size_t>(kept[i]));
    }
    GlobalFree(*range);
    *range = reduced;
    return 1;
}

// ---- custom library files -----------------------------------------------------------------------

std::string ThreadLibCustomPath(int brand, int type) {
    char name[32];
    std::snprintf(name, sizeof name, "Thread_%.3d_%.3d.Lib", brand, type);
    return twConfigPath(name);
}

HGLOBAL twLoadThreadLibCustom(int brand, int type) {
    if (!IsCode(brand) || !IsCode(type)) return 0;
    HFILE f = _lopen(ThreadLibCustomPath(brand, type), OF_READ);
    if (f == HFILE_ERROR) return 0;
    HGLOBAL h = 0;
    const long long size = _llseek(f, 0, 2);
    FILEHEADER fh{};
    double version = 0;
    int status = 0;
    const bool lengthOK =
        size >= static_cast<long long>(kLibHeaderBytes) &&
        (size - kLibHeaderBytes) % sizeof(LIBTHREAD) == 0 &&
        size <= static_cast<long long>(kLibHeaderBytes + sizeof(LIBTHREAD) * kMaxCustomThreads);
    const bool headerOK = lengthOK && GetChartFileVersion(f, &version, &status) &&
                          (status == kReadOk || status == kReadPartial) &&
                          lRead(f, &fh, sizeof fh) == sizeof fh &&
                          std::memcmp(fh.szType, kLibFileType, std::strlen(kLibFileType) + 1) == 0;
    if (headerOK && _llseek(f, 0, 0) == 0) {
        // Room for three blank threads past the file's own.
        const std::size_t bytes = static_cast<std::size_t>(size);
        h = GlobalAlloc(GHND, bytes + 3 * sizeof(LIBTHREAD));
        bool whole = false;
        if (h) {
            RangeLock r(h);
            whole = lRead(f, r.bytes(), bytes) == bytes;
        }
        if (h && !whole) {
            GlobalFree(h);
            h = 0;
        }
    }
    _lclose(f);
    return h;
}

int twSaveThreadLibCustom(HWND owner, HGLOBAL range, int brand, int type) {
    const std::vector<LIBTHREAD> threads = range ? ReadThreads(range) : std::vector<LIBTHREAD>{};
    if (threads.empty()) return 1;
    std::vector<std::uint8_t> bytes(kLibHeaderBytes + sizeof(LIBTHREAD) * (threads.size() + 1), 0);
    const FILEHEADER fh = LibHeader();
    std::memcpy(bytes.data(), &fh, sizeof fh);
    std::memcpy(bytes.data() + kLibHeaderBytes, threads.data(), sizeof(LIBTHREAD) * threads.size());
    return SafeWriteFile(owner, ThreadLibCustomPath(brand, type), bytes.data(), bytes.size()) ? 1 : 0;
}

// ---- selecting ----------------------------------------------------------------------------------

int twSelectThreadFromLib(int type, int brand, char* catNo, COLORREF* colour) {
    HGLOBAL range = twLoadThreadRange(brand, type);
    if (!range) return 0;
    int found = 0;
    {
        RangeLock r(range);
        const int n = r.Count();
        for (int i = 1; i <= n; ++i) {
            const LIBTHREAD* t = r.At(static_cast<std::size_t>(i));
            if (t->CatNo[0] == 0) break;
            if (CmpiCatNo(t->CatNo, catNo) == 0) {
                CopyCatNo(catNo, t->CatNo);
                *colour = t->crColor;
                found = 1;
                break;
            }
        }
    }
    GlobalFree(range);
    return found;
}

int twSelectApproxThreadFromLib(int type, int brand, char* catNo, COLORREF* colour) {
    if (twSelectThreadFromLib(type, brand, catNo, colour)) return 1;
    // An empty number stands for a colour only and never becomes a product.
    if (IsCatNoEmpty(catNo)) return 0;
    const std::string typed = CatNoToString(catNo);
    std::string affix;
    char trial[kCatNoLen];
    if (GetThreadRangePrefix(type, brand, affix)) {
        StringToCatNo(trial, affix + typed);
        if (twSelectThreadFromLib(type, brand, trial, colour)) {
            CopyCatNo(catNo, trial);
            return 1;
        }
    }
    if (GetThreadRangeSuffix(type, brand, affix)) {
        StringToCatNo(trial, typed + affix);
        if (twSelectThreadFromLib(type, brand, trial, colour)) {
            CopyCatNo(catNo, trial);
            return 1;
        }
    }
    return 0;
}

int twMatchThreadToLib(int type, int brand, LIBTHREAD* thread) {
    if (type == kNoType || type == kUnknownType || brand == kNoBrand || brand == kUnknownBrand) {
        std::memset(thread->CatNo, 0, kCatNoLen);
        thread->crColor &= 0x00FFFFFF;
        return 0;
    }
    HGLOBAL range = twLoadThreadRange(brand, type);
    if (!range) return -1;
    int best = INT_MAX;
    {
        RangeLock r(range);
        const int n = r.Count();
        const LIBTHREAD* winner = nullptr;
        for (int i = 1; i <= n; ++i) {
            const LIBTHREAD* t = r.At(static_cast<std::size_t>(i));
            const int d = static_cast<int>(GetColorDifference(t->crColor, thread->crColor));
            if (d < best) {
                best = d;
                winner = t;
            }
        }
        if (winner) *thread = *winner;
    }
    GlobalFree(range);
    return best;
}

bool AreThreadsSame(const KEYENTRY& a, const KEYENTRY& b) {
    const bool emptyA = IsCatNoEmpty(a.Thread.CatNo);
    const bool emptyB = IsCatNoEmpty(b.Thread.CatNo);
    if (emptyA && emptyB) return a.crColor == b.crColor;
    if (emptyA || emptyB) return false;
    return a.Thread.cType == b.Thread.cType && a.Thread.cBrand == b.Thread.cBrand &&
           SameCatNo(a.Thread.CatNo, b.Thread.CatNo);
}

// ---- whole ranges into palettes and keys --------------------------------------------------------

int twLoadLibToPal(TWCHEADER* h, int type, int brand) {
    HGLOBAL range = twLoadThreadRange(brand, type);
    if (!range) return -1;
    const std::vector<LIBTHREAD> threads = ReadThreads(range);
    GlobalFree(range);
    const int room = kMaxKeyEntries - static_cast<int>(h->nKey);
    const int add = std::min(static_cast<int>(threads.size()), std::max(room, 0));
    ReleaseKeyHandles(h);
    if (add == 0) return 0;
    const std::uint16_t old = h->nKey;
    h->nKey = static_cast<std::uint16_t>(old + add);
    if (!ReAllocKey(h)) {
        h->nKey = old;
        return -1;
    }
    const KEYENTRY base = DefaultKeyEntry();
    GlobalLockGuard<KEYENTRY> key(h->hKey);
    for (int i = 0; i < add; ++i)
        key[old + static_cast<std::size_t>(i)] = RangeKeyEntry(base, type, brand, threads[i], i);
    return add;
}

int LoadThreadRangePlt(MEMPAL* pal, int type, int brand) {
    HGLOBAL range = twLoadThreadRange(brand, type);
    if (!range) return 0;
    std::vector<LIBTHREAD> threads = ReadThreads(range);
    GlobalFree(range);
    // A palette becomes a chart's key, which holds at most 999 entries.
    if (threads.size() > static_cast<std::size_t>(kMaxKeyEntries)) threads.resize(kMaxKeyEntries);
    if (!AllocMemPal(pal, static_cast<int>(threads.size()))) return 0;
    const KEYENTRY base = DefaultKeyEntry();
    GlobalLockGuard<KEYENTRY> entries(pal->hPal);
    for (std::size_t i = 0; i < threads.size(); ++i)
        entries[i] = RangeKeyEntry(base, type, brand, threads[i], static_cast<int>(i));
    return 1;
}

int UpdatePalLibColors(TWCHEADER* h, bool apply) {
    if (!h || !h->hKey) return 0;
    int changed = 0;
    GlobalLockGuard<KEYENTRY> key(h->hKey);
    const std::size_t n = std::min<std::size_t>(h->nKey, key.count());
    for (std::size_t i = 0; i < n; ++i) {
        KEYENTRY& e = key[i];
        if (!e.Thread.cType || !e.Thread.cBrand || IsCatNoEmpty(e.Thread.CatNo)) continue;
        char catNo[kCatNoLen];
        CopyCatNo(catNo, e.Thread.CatNo);
        COLORREF lib = 0;
        if (!twSelectThreadFromLib(e.Thread.cType, e.Thread.cBrand, catNo, &lib) || lib == e.crColor)
            continue;
        ++changed;
        if (apply) e.crColor = lib;
    }
    return changed;
}
