#include <algorithm>
#include <cstring>

#include "chart/document.h"
#include "chart/imports.h"
#include "platform/messages.h"

namespace {

// Copies count records of `size` bytes from one block to the other after checking both hold them.
int CopyRecords(HGLOBAL dst, HGLOBAL src, std::size_t count, std::size_t size) {
    if (count == 0) return 1;
    if (!dst || !src) return 0;
    std::size_t bytes = count * size;
    GlobalLockGuard<> d(dst);
    GlobalLockGuard<> s(src);
    if (!d || !s || d.bytes() < bytes || s.bytes() < bytes) return 0;
    std::memcpy(d.get(), s.get(), bytes);
    return 1;
}

} // namespace

int twCopyTwcStitches(TWCHEADER* dst, const TWCHEADER* src) {
    if (dst->wWidth != src->wWidth || dst->wHeight != src->wHeight) return 0;
    return CopyRecords(dst->hStitches, src->hStitches, std::size_t{src->wWidth} * src->wHeight, 2);
}

int twCopyTwcHalfstitches(TWCHEADER* dst, const TWCHEADER* src) {
    if (dst->nHalfstitches != src->nHalfstitches) return 0;
    return CopyRecords(dst->hHalfstitches, src->hHalfstitches, src->nHalfstitches, sizeof(HALFSTITCH));
}

int twCopyTwcBackstitches(TWCHEADER* dst, const TWCHEADER* src) {
    if (dst->nBackstitches != src->nBackstitches) return 0;
    return CopyRecords(dst->hBackstitches, src->hBackstitches, src->nBackstitches, sizeof(BACKSTITCH));
}

int twCopyTwcLabels(TWCHEADER* dst, const TWCHEADER* src) {
    if (dst->nLabels != src->nLabels) return 0;
    return CopyRecords(dst->hLabels, src->hLabels, src->nLabels, sizeof(LABEL));
}

int twCopyTwcBorders(TWCHEADER* dst, const TWCHEADER* src) {
    if (dst->nBorders != src->nBorders) return 0;
    return CopyRecords(dst->hBorders, src->hBorders, src->nBorders, sizeof(BORDER));
}

int twCopyTwcCentermarks(TWCHEADER* dst, const TWCHEADER* src) {
    if (dst->nCentermarks != src->nCentermarks) return 0;
    return CopyRecords(dst->hCentermarks, src->hCentermarks, src->nCentermarks, sizeof(CENTERMARK));
}

int twCopyTwcExtrastitches(TWCHEADER* dst, const TWCHEADER* src) {
    if (dst->nExtrastitches != src->nExtrastitches) return 0;
    return CopyRecords(dst->hExtrastitches, src->hExtrastitches, src->nExtrastitches, sizeof(EXTRASTITCH));
}

int twCopyTwcText(TWCHEADER* dst, const TWCHEADER* src) {
    if (!dst || !src) {
        MB_Error(403);
        return 0;
    }
    if (dst->nText != src->nText) {
        MB_Error(404);
        return 0;
    }
    if (src->nText == 0) return 1;
    if (!dst->hText || !src->hText) {
        MB_Error(405);
        return 0;
    }
    if (!CopyRecords(dst->hText, src->hText, src->nText, sizeof(TEXTITEM))) {
        MB_Error(405);
        return 0;
    }
    GlobalLockGuard<TEXTITEM> d(dst->hText);
    GlobalLockGuard<const TEXTITEM> s(src->hText);
    // The copied records still name the source's strings: none may stay in the copy.
    for (std::size_t i = 0; i < src->nText; ++i) d[i].hString = 0;
    for (std::size_t i = 0; i < src->nText; ++i) {
        HGLOBAL from = s[i].hString;
        if (!from) {
            MB_Error(401);
            MB_Error(406);
            return 0;
        }
        std::size_t len = std::size_t{s[i].wLen} + 1;
        HGLOBAL to = GlobalAlloc(GHND, len);
        if (!to) {
            MB_Error(402);
            MB_Error(406);
            return 0;
        }
        GlobalLockGuard<> f(from);
        GlobalLockGuard<> t(to);
        std::memcpy(t.get(), f.get(), std::min(len, f.bytes()));
        d[i].hString = to;
    }
    return 1;
}

static int CopyText(TWCHEADER* dst, const TWCHEADER* src, std::size_t len, HGLOBAL TWCHEADER::*slot) {
    if (len == 0) return 1;
    return CopyRecords(dst->*slot, src->*slot, len, 1);
}

int twCopyTwcNotes(TWCHEADER* dst, const TWCHEADER* src) {
    if (dst->nNotesLen != src->nNotesLen) return 0;
    return CopyText(dst, src, src->nNotesLen, &TWCHEADER::hNotes);
}

int twCopyTwcGalleryscript(TWCHEADER* dst, const TWCHEADER* src) {
    if (dst->nScriptLen != src->nScriptLen) return 0;
    return CopyText(dst, src, src->nScriptLen, &TWCHEADER::hGalleryScript);
}

int twCopyTwcKey(TWCHEADER* dst, const TWCHEADER* src) {
    if (dst->nKey != src->nKey) return 0;
    if (!CopyRecords(dst->hKey, src->hKey, src->nKey, sizeof(KEYENTRY))) return 0;
    if (src->nKey == 0) return 1;
    GlobalLockGuard<KEYENTRY> d(dst->hKey);
    for (std::size_t i = 0; i < src->nKey; ++i)
        d[i].hSym1 = d[i].hSym2 = d[i].hSym3 = d[i].hSym4 = d[i].hSym5 = 0;
    return 1;
}

int twCopyTwcAttributes2(TWCHEADER* dst, const TWCHEADER* src) {
    if (!src->bAttributes) return 1;
    return CopyRecords(dst->hAttributes, src->hAttributes, 1, sizeof(ATTRIBUTES));
}

int twCopyTwcPhotoConvInfo(TWCHEADER* dst, const TWCHEADER* src) {
    if (!src->bPCI) return 1;
    return CopyRecords(dst->hPCI, src->hPCI, 1, sizeof(PCIBLOCK));
}

int twCopyTwcImports(TWCHEADER* dst, const TWCHEADER* src, int importMode) {
    if (importMode == 0) {
        MB_Error(362);
        return 0;
    }
    if (importMode & kImportDrop) {
        dst->nImports = 0;
        if (dst->hImports) dst->hImports = GlobalFree(dst->hImports);
        return 1;
    }
    if (importMode != kImportClearHandles && importMode != kImportClearView) {
        MB_Error(363);
        return 0;
    }
    if (dst->nImports != src->nImports) return 0;
    if (!CopyRecords(dst->hImports, src->hImports, src->nImports, sizeof(IMPORTLINK))) return 0;
    if (src->nImports == 0) return 1;
    GlobalLockGuard<IMPORTLINK> d(dst->hImports);
    for (std::size_t i = 0; i < src->nImports; ++i) {
        IMPORTLINK& link = d[i];
        if (importMode == kImportClearHandles) {
            if (link.wSource != 0 || link.szPath[0] == '\0') MB_Error(361);
            ClearImportRuntime(&link);
        } else {
            // The picture is shared with the source; the screen objects are the source's alone.
            link.lpBitmap = 0;
            link.hScreenBmp = link.hScreenPal = link.hScreenBmp2 = link.hScreenPal2 = 0;
            ImpBitmapAddRef(link.hBitmap);
        }
    }
    return 1;
}

HTWC twCopyTwc(const TWCHEADER* src, int importMode, bool share) {
    if (!src) return 0;
    HTWC hCopy = GlobalAlloc(GHND | (share ? GMEM_SHARE : 0u), sizeof(TWCHEADER));
    if (!hCopy) return 0;
    bool ok;
    {
        GlobalLockGuard<TWCHEADER> dst(hCopy);
        std::memcpy(dst.get(), src, sizeof(TWCHEADER));
        TWCHandlesClear(dst.get());
        // The grid, counts and flags say what is copied; a valid flag without a block is not copied.
        if (!src->hAttributes) dst->bAttributes = 0;
        if (!src->hPCI) dst->bPCI = 0;
        ok = TWCHandlesSet(dst.get(), share);
        TWCHEADER* d = dst.get();
        ok = ok && twCopyTwcStitches(d, src) && twCopyTwcHalfstitches(d, src) &&
             twCopyTwcBackstitches(d, src) && twCopyTwcLabels(d, src) && twCopyTwcBorders(d, src) &&
             twCopyTwcCentermarks(d, src) && twCopyTwcExtrastitches(d, src) && twCopyTwcText(d, src) &&
             twCopyTwcNotes(d, src) && twCopyTwcGalleryscript(d, src) && twCopyTwcKey(d, src) &&
             twCopyTwcAttributes2(d, src) && twCopyTwcImports(d, src, importMode) &&
             twCopyTwcPhotoConvInfo(d, src);
    }
    if (!ok) twFreeHTwc(&hCopy);
    return hCopy;
}
