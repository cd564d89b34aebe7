// Conversions between the in-memory records and their 16-bit file forms, and the fixes applied
// to every chart read from a file.
#include <cmath>
#include <cstring>

#include "chart/chartfile.h"
#include "chart/document.h"
#include "platform/messages.h"
#include "platform/settings.h"

namespace {

// Replaces the list block in `slot` (count records of From) by a new block of To records.
template <typename From, typename To, typename Fn>
int ConvertList(HGLOBAL* slot, std::size_t count, Fn convert) {
    HGLOBAL to = GlobalAlloc(GHND, (count + 1) * sizeof(To));
    if (!to) return 0;
    if (count) {
        GlobalLockGuard<const From> s(*slot);
        if (!s || s.count() < count) {
            GlobalFree(to);
            return 0;
        }
        GlobalLockGuard<To> d(to);
        for (std::size_t i = 0; i < count; ++i) convert(d[i], s[i]);
    }
    if (*slot) GlobalFree(*slot);
    *slot = to;
    return 1;
}

std::int16_t Low16(std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF));
}

} // namespace

void CopyKeyEntry3from32bit(KEYENTRY3* d, const KEYENTRY* s) {
    *d = KEYENTRY3{};
    d->Thread = s->Thread; // all 8 bytes of the number
    d->crColor = s->crColor;
    d->wSym = s->wSym;
    d->crSymNo = s->crSymNo;
    d->SymStyle = s->SymStyle;
    d->BsStyle = s->BsStyle;
    d->cStitchStyle = s->cStitchStyle;
    d->cBsOptions = s->cBsOptions;
    d->FrenchKnotStyle = s->FrenchKnotStyle;
}

void CopyKeyEntry32bitfrom3(KEYENTRY* d, const KEYENTRY3* s) {
    *d = KEYENTRY{};
    d->Thread = s->Thread;
    d->crColor = s->crColor;
    d->wSym = s->wSym;
    d->crSymNo = s->crSymNo;
    d->SymStyle = s->SymStyle;
    d->BsStyle = s->BsStyle;
    d->cStitchStyle = s->cStitchStyle;
    d->cBsOptions = s->cBsOptions;
    d->FrenchKnotStyle = s->FrenchKnotStyle;
}

COLORREF ColorIDToColorref(int id) {
    switch (id) {
    case 2:
        return RGB(255, 0, 0);
    case 3:
        return RGB(0, 128, 0);
    case 4:
        return RGB(0, 0, 255);
    default:
        return RGB(0, 0, 0);
    }
}

std::uint16_t GridAccentToV2(const std::uint8_t a[4]) {
    if (a[0] == 0 && a[1] == 0 && a[2] == 0 && a[3] == 0) return 3;
    if ((a[0] == 5 && a[1] == 0 && a[2] == 5 && a[3] == 0) ||
        (a[0] == 0 && a[1] == 5 && a[2] == 0 && a[3] == 5))
        return 2;
    if (a[0] == 5 && a[1] == 10 && a[2] == 5 && a[3] == 10) return 0;
    return 1;
}

void FixOldDmcKeyEntries(TWCHEADER* h) {
    auto fix = [](std::uint8_t& type) {
        if (type == 40 || type == 41 || type == 42) type = 1;
    };
    fix(h->cThreadType);
    if (!h->hKey || !h->nKey) return;
    GlobalLockGuard<KEYENTRY> key(h->hKey);
    std::size_t n = std::min<std::size_t>(h->nKey, key.count());
    for (std::size_t i = 0; i < n; ++i) fix(key[i].Thread.cType);
}

int ConvertTwcFile32bitto3(TWCHEADER* h) {
    if (!h) {
        MB_Error(411);
        return 0;
    }
    bool ok =
        ConvertList<HALFSTITCH, HALFSTITCH3>(&h->hHalfstitches, h->nHalfstitches,
                                             [](HALFSTITCH3& d, const HALFSTITCH& s) {
                                                 std::memcpy(d.KeyNo, s.KeyNo, sizeof d.KeyNo);
                                                 d.x = Low16(s.pt.x);
                                                 d.y = Low16(s.pt.y);
                                                 d.Type = s.Type;
                                             }) &&
        ConvertList<KEYENTRY, KEYENTRY3>(
            &h->hKey, h->nKey, [](KEYENTRY3& d, const KEYENTRY& s) { CopyKeyEntry3from32bit(&d, &s); }) &&
        ConvertList<BACKSTITCH, BACKSTITCH3>(&h->hBackstitches, h->nBackstitches,
                                             [](BACKSTITCH3& d, const BACKSTITCH& s) {
                                                 d.wKeyNo = s.wKeyNo;
                                                 d.x1 = Low16(s.x1);
                                                 d.y1 = Low16(s.y1);
                                                 d.x2 = Low16(s.x2);
                                                 d.y2 = Low16(s.y2);
                                                 d.Kind = s.Kind;
                                             });
    auto bord = [](BORDITEM3& d, const BORDITEM& s) {
        d.Kind = s.Kind;
        d.x1 = Low16(s.x1);
        d.y1 = Low16(s.y1);
        d.x2 = Low16(s.x2);
        d.y2 = Low16(s.y2);
    };
    ok = ok && ConvertList<BORDITEM, BORDITEM3>(&h->hCentermarks, h->nCentermarks, bord) &&
         ConvertList<BORDITEM, BORDITEM3>(&h->hBorders, h->nBorders, bord) &&
         ConvertList<BORDITEM, BORDITEM3>(&h->hLabels, h->nLabels, bord) &&
         ConvertList<EXTRASTITCH, EXTRASTITCH3>(&h->hExtrastitches, h->nExtrastitches,
                                                [](EXTRASTITCH3& d, const EXTRASTITCH& s) {
                                                    d.Kind = s.Kind;
                                                    d.x = Low16(s.x);
                                                    d.y = Low16(s.y);
                                                    d.wKeyNo = s.wKeyNo;
                                                });
    if (!ok) {
        MB_Error(412);
        return 0;
    }
    if (h->nText && !h->hText) {
        MB_Error(421);
        return 0;
    }
    // Text keeps its string blocks: the file form carries the handle beside the record.
    if (!ConvertList<TEXTITEM, TEXTITEM3_32>(&h->hText, h->nText, [](TEXTITEM3_32& d, const TEXTITEM& s) {
            d.t.lf.lfHeight = Low16(s.lf.lfHeight);
            d.t.lf.lfWidth = Low16(s.lf.lfWidth);
            d.t.lf.lfEscapement = Low16(s.lf.lfEscapement);
            d.t.lf.lfOrientation = Low16(s.lf.lfOrientation);
            d.t.lf.lfWeight = Low16(s.lf.lfWeight);
            std::memcpy(&d.t.lf.lfItalic, &s.lf.lfItalic, 8 + sizeof s.lf.lfFaceName);
            d.t.cHeight = s.cHeight;
            d.t.cColor = s.cColor;
            d.t.wLen = s.wLen;
            d.t.left = Low16(s.left);
            d.t.top = Low16(s.top);
            d.t.right = Low16(s.right);
            d.t.bottom = Low16(s.bottom);
            d.hString = s.hString;
        })) {
        MB_Error(422);
        return 0;
    }
    return 1;
}

int ConvertTwcFile3to32bit(TWCHEADER* h) {
    if (!h) return 0;
    bool ok =
        ConvertList<HALFSTITCH3, HALFSTITCH>(&h->hHalfstitches, h->nHalfstitches,
                                             [](HALFSTITCH& d, const HALFSTITCH3& s) {
                                                 std::memcpy(d.KeyNo, s.KeyNo, sizeof d.KeyNo);
                                                 d.pt.x = s.x;
                                                 d.pt.y = s.y;
                                                 d.Type = s.Type;
                                             }) &&
        ConvertList<KEYENTRY3, KEYENTRY>(
            &h->hKey, h->nKey, [](KEYENTRY& d, const KEYENTRY3& s) { CopyKeyEntry32bitfrom3(&d, &s); }) &&
        ConvertList<BACKSTITCH3, BACKSTITCH>(&h->hBackstitches, h->nBackstitches,
                                             [](BACKSTITCH& d, const BACKSTITCH3& s) {
                                                 d.wKeyNo = s.wKeyNo;
                                                 d.x1 = s.x1;
                                                 d.y1 = s.y1;
                                                 d.x2 = s.x2;
                                                 d.y2 = s.y2;
                                                 d.Kind = s.Kind;
                                             });
    auto bord = [](BORDITEM& d, const BORDITEM3& s) {
        d.Kind = s.Kind;
        d.x1 = s.x1;
        d.y1 = s.y1;
        d.x2 = s.x2;
        d.y2 = s.y2;
    };
    ok = ok && ConvertList<BORDITEM3, BORDITEM>(&h->hCentermarks, h->nCentermarks, bord) &&
         ConvertList<BORDITEM3, BORDITEM>(&h->hBorders, h->nBorders, bord) &&
         ConvertList<BORDITEM3, BORDITEM>(&h->hLabels, h->nLabels, bord) &&
         ConvertList<EXTRASTITCH3, EXTRASTITCH>(&h->hExtrastitches, h->nExtrastitches,
                                                [](EXTRASTITCH& d, const EXTRASTITCH3& s) {
                                                    d.Kind = s.Kind;
                                                    d.x = s.x;
                                                    d.y = s.y;
                                                    d.wKeyNo = s.wKeyNo;
                                                }) &&
         ConvertList<TEXTITEM3_32, TEXTITEM>(&h->hText, h->nText, [](TEXTITEM& d, const TEXTITEM3_32& s) {
             d.lf.lfHeight = s.t.lf.lfHeight;
             d.lf.lfWidth = s.t.lf.lfWidth;
             d.lf.lfEscapement = s.t.lf.lfEscapement;
             d.lf.lfOrientation = s.t.lf.lfOrientation;
             d.lf.lfWeight = s.t.lf.lfWeight;
             std::memcpy(&d.lf.lfItalic, &s.t.lf.lfItalic, 8 + sizeof s.t.lf.lfFaceName);
             d.cHeight = s.t.cHeight;
             d.cColor = s.t.cColor;
             d.wLen = s.t.wLen;
             d.left = s.t.left;
             d.top = s.t.top;
             d.right = s.t.right;
             d.bottom = s.t.bottom;
             d.hString = s.hString;
         });
    // Blocks of the file form are n + 1 records; the widened ones are sized for their counts.
    return ok ? 1 : 0;
}

int UpdateTwcFile3(TWCHEADER* h, double* version) {
    if (*version < 3.0 || *version >= 4.0) return 1;
    std::uint8_t* s = h->cStampstitch;
    auto resetStamp = [s] {
        s[0] = 2;
        s[1] = 30;
        s[2] = 90;
        s[3] = 2;
    };
    if (s[1] == 0 || s[2] == 0 || s[3] == 0) resetStamp();
    if (std::lround(*version * 1000) < 3109) {
        h->wOutlineWash = static_cast<std::uint16_t>(GetDefaultInt("PrintOutline Wash"));
        h->wOutlineBackstitch = static_cast<std::uint16_t>(GetDefaultInt("PrintOutline Backstitch"));
        h->wOutlineThickness = static_cast<std::uint16_t>(GetDefaultInt("PrintOutline Thickness"));
        h->crOutline = GetDefaultColorref("PrintOutline Color");
        h->crGrid = ColorIDToColorref(h->cGridColorID);
        h->crCenterMarks = ColorIDToColorref(h->cGridColorID);
    }
    *version = kProgramFileVersion;
    return 1;
}

int FixTwcFile(TWCHEADER* h) {
    if (h->cSymbolLine == 0) h->cSymbolLine = 10;
    if (h->cSymbolSize == 0) h->cSymbolSize = 50;
    std::uint8_t* s = h->cStampstitch;
    if (s[1] == 0 || s[2] == 0) {
        s[0] = 2;
        s[1] = 30;
        s[2] = 90;
        s[3] = 2;
    }
    return 1;
}

int UpdateTwcFile(HTWC hTwc, double* version) {
    GlobalLockGuard<TWCHEADER> h(hTwc);
    if (!h) return 0;
    // Versions 1 and 2 are upgraded to 3 by the legacy readers before they get here.
    if (*version < 3.0) return 0;
    if (!UpdateTwcFile3(h.get(), version)) return 0;
    if (!ConvertTwcFile3to32bit(h.get())) return 0;
    return FixTwcFile(h.get());
}

void twFreeFileFormTwc(HTWC* hTwc) {
    if (!hTwc || !*hTwc) return;
    {
        GlobalLockGuard<TWCHEADER> h(*hTwc);
        if (h && h->hText) {
            GlobalLockGuard<TEXTITEM3_32> text(h->hText);
            std::size_t n = std::min<std::size_t>(h->nText, text.count());
            for (std::size_t i = 0; i < n; ++i) {
                if (text[i].hString) GlobalFree(text[i].hString);
                text[i].hString = 0;
            }
        }
        if (h) TWCHandlesFree(h.get());
    }
    GlobalFree(*hTwc);
    *hTwc = 0;
}
