#include <algorithm>
#include <cstring>

#include "chart/chartfile.h"
#include "chart/document.h"
#include "chart/imports.h"
#include "platform/messages.h"
#include "platform/string_ids.h"

namespace {

struct Layout {
    std::uint64_t grid, half, key, back, centre, borders, labels, extras, text, attributes, script, pci,
        import, notes, end;
};

// Stitch counts of a chart whose lists are in the file forms: entries used and symbol colours.
void CountUsed(const TWCHEADER* h, std::uint16_t* used, std::uint16_t* symColours) {
    *used = 0;
    *symColours = 0;
    if (!h->nKey || !h->hKey) return;
    std::vector<std::uint32_t> counts(h->nKey, 0);
    auto add = [&](unsigned k) {
        if (k >= 1 && k <= h->nKey) ++counts[k - 1];
    };
    if (h->hStitches) {
        GlobalLockGuard<const std::int16_t> grid(h->hStitches);
        std::size_t cells = std::min<std::size_t>(std::size_t{h->wWidth} * h->wHeight, grid.count());
        for (std::size_t i = 0; i < cells; ++i)
            if (grid[i] > 0 && grid[i] <= h->nKey) add(static_cast<unsigned>(grid[i]) & kCellKeyMask);
    }
    if (h->nHalfstitches && h->hHalfstitches) {
        GlobalLockGuard<const HALFSTITCH3> items(h->hHalfstitches);
        for (std::size_t i = 0; i < h->nHalfstitches; ++i)
            for (int p = 0; p < 4; ++p) add(items[i].KeyNo[p]);
    }
    if (h->nBackstitches && h->hBackstitches) {
        GlobalLockGuard<const BACKSTITCH3> lines(h->hBackstitches);
        for (std::size_t i = 0; i < h->nBackstitches; ++i) add(lines[i].wKeyNo);
    }
    if (h->nExtrastitches && h->hExtrastitches) {
        GlobalLockGuard<const EXTRASTITCH3> extras(h->hExtrastitches);
        for (std::size_t i = 0; i < h->nExtrastitches; ++i) add(extras[i].wKeyNo);
    }
    GlobalLockGuard<const KEYENTRY3> key(h->hKey);
    bool colourSeen[5] = {};
    for (std::size_t i = 0; i < h->nKey; ++i) {
        if (!counts[i]) continue;
        ++*used;
        int c = key[i].crSymNo;
        if (c >= 1 && c <= 4 && !colourSeen[c]) {
            colourSeen[c] = true;
            ++*symColours;
        }
    }
}

// Bytes of a text entry's string that go to the file: its length, or nothing when it has none.
std::size_t TextBytes(const TEXTITEM3_32& t) {
    return t.hString && t.t.wLen ? t.t.wLen : 0;
}

bool HasImport(const TWCHEADER* h) {
    if (!h->nImports || !h->hImports) return false;
    GlobalLockGuard<const IMPORTLINK> link(h->hImports);
    return link && link->szPath[0] != '\0';
}

} // namespace

int twWriteTWC3(HWND owner, TWCHEADER* h, const std::string& path) {
    if (path.empty() || !h) return 0;
    SafeFile file;
    if (!file.Open(path)) {
        if (owner) ReportSafeFileError(owner, file, false);
        return 0;
    }
    Ui().SetWaitCursor(true);

    const bool import = HasImport(h);
    std::uint64_t stringBytes = 0;
    if (h->nText && h->hText) {
        GlobalLockGuard<const TEXTITEM3_32> text(h->hText);
        for (std::size_t i = 0; i < h->nText; ++i) stringBytes += TextBytes(text[i]);
    }
    Layout at{};
    at.grid = kGridOffset;
    at.half = at.grid + std::uint64_t{h->wWidth} * h->wHeight * 2;
    at.key = at.half + 16ull * h->nHalfstitches;
    at.back = at.key + 32ull * h->nKey;
    at.centre = at.back + 16ull * h->nBackstitches;
    at.borders = at.centre + 16ull * h->nCentermarks;
    at.labels = at.borders + 16ull * h->nBorders;
    at.extras = at.labels + 16ull * h->nLabels;
    at.text = at.extras + 16ull * h->nExtrastitches;
    at.attributes = at.text + 64ull * h->nText + stringBytes;
    at.script = at.attributes + (h->bAttributes ? sizeof(ATTRIBUTES) : 0);
    at.pci = at.script + h->nScriptLen;
    at.import = at.pci + (h->bPCI ? sizeof(PCIBLOCK) : 0);
    at.notes = at.import + (import ? sizeof(IMPORTLINK) : 0);
    at.end = at.notes + h->nNotesLen;
    if (at.end > 0xFFFFFFFFull) {
        // Section offsets are 32-bit: a chart this large cannot be stored.
        file.Abort();
        Ui().SetWaitCursor(false);
        if (owner) twFileErrorMessage(owner, path, IDS_FILE_WRITE_FAILED);
        return 0;
    }

    FILEHEADER fh{};
    std::strncpy(fh.szMaker, kChartMaker, sizeof fh.szMaker);
    std::strncpy(fh.szVersion, kChartVersionText, sizeof fh.szVersion);
    std::strncpy(fh.szType, kChartFileType, sizeof fh.szType);
    fh.wFullCompat = 300;
    fh.wPartialCompat = h->bAttributes ? 221 : 200;

    TWCHEADER disk = *h;
    HGLOBAL* slots = TwcSlots(&disk);
    const std::uint64_t offsets[kTwcSlots] = {at.grid,   at.key,     at.half,   slots[3],      at.back,
                                              at.centre, at.borders, at.labels, at.text,       at.notes,
                                              at.import, at.extras,  at.script, at.attributes, at.pci};
    for (int i = 0; i < kTwcSlots; ++i) slots[i] = static_cast<std::uint32_t>(offsets[i]);
    disk.wGridTypeV2 = GridAccentToV2(h->cGridAccent);
    const std::uint16_t marks[8] = {1, 1, 1, 1, 1, 1, 0, 0};
    std::memcpy(disk.wSectionMarks, marks, sizeof marks);
    disk.wSectionMark9 = 1;
    CountUsed(h, &disk.nKeyUsed, &disk.nSymColors);
    disk.cReserved64 = 0;
    disk.wReserved74 = 0;
    disk.nImports = import ? 1 : 0;

    bool offsetsRight = true;
    auto check = [&](std::uint64_t expected, unsigned error) {
        if (static_cast<std::uint64_t>(file.Position()) != expected) {
            MB_Error(error);
            offsetsRight = false;
        }
    };
    auto writeBlock = [&](HGLOBAL block, std::size_t bytes) {
        if (!bytes) return;
        GlobalLockGuard<const std::uint8_t> p(block);
        if (!p || p.bytes() < bytes) {
            offsetsRight = false; // the block is smaller than its count says
            return;
        }
        file.Write(p.get(), bytes);
    };
    // Writes `count` file records from a block of `stride`-byte records (the file forms are the
    // leading bytes of each record).
    auto writeRecords = [&](HGLOBAL block, std::size_t count, std::size_t size) {
        writeBlock(block, count * size);
    };

    file.Write(&fh, sizeof fh);
    file.Write(&disk, sizeof disk);
    check(at.grid, 211);
    writeBlock(h->hStitches, std::size_t{h->wWidth} * h->wHeight * 2);
    check(at.half, 212);
    writeRecords(h->hHalfstitches, h->nHalfstitches, sizeof(HALFSTITCH3));
    check(at.key, 213);
    writeRecords(h->hKey, h->nKey, sizeof(KEYENTRY3));
    check(at.back, 214);
    writeRecords(h->hBackstitches, h->nBackstitches, sizeof(BACKSTITCH3));
    check(at.centre, 215);
    writeRecords(h->hCentermarks, h->nCentermarks, sizeof(BORDITEM3));
    check(at.borders, 216);
    writeRecords(h->hBorders, h->nBorders, sizeof(BORDITEM3));
    check(at.labels, 217);
    writeRecords(h->hLabels, h->nLabels, sizeof(BORDITEM3));
    check(at.extras, 218);
    writeRecords(h->hExtrastitches, h->nExtrastitches, sizeof(EXTRASTITCH3));
    check(at.text, 219);
    if (h->nText && h->hText) {
        GlobalLockGuard<const TEXTITEM3_32> text(h->hText);
        for (std::size_t i = 0; i < h->nText; ++i) file.Write(&text[i].t, sizeof(TEXTITEM3));
        for (std::size_t i = 0; i < h->nText; ++i) {
            if (!TextBytes(text[i])) {
                MB_Error(220);
                twMessageBox(owner, "TextNo " + std::to_string(i), MB_OK | MB_ICONERROR);
                continue;
            }
            writeBlock(text[i].hString, TextBytes(text[i]));
        }
    }
    check(at.attributes, 221);
    if (h->bAttributes) writeBlock(h->hAttributes, sizeof(ATTRIBUTES));
    check(at.script, 222);
    writeBlock(h->hGalleryScript, h->nScriptLen);
    check(at.pci, 223);
    if (h->bPCI) writeBlock(h->hPCI, sizeof(PCIBLOCK));
    check(at.import, 224);
    if (import) {
        IMPORTLINK link;
        {
            GlobalLockGuard<const IMPORTLINK> p(h->hImports);
            link = *p;
        }
        ClearImportRuntime(&link);
        link.wFileMark = 1;
        file.Write(&link, sizeof link);
    }
    check(at.notes, 225);
    writeBlock(h->hNotes, h->nNotesLen);

    Ui().SetWaitCursor(false);
    // A file whose sections are not where its header says would not read back: keep the old one.
    if (!offsetsRight) {
        file.Abort();
        if (owner) twFileErrorMessage(owner, path, IDS_FILE_WRITE_FAILED);
        return 0;
    }
    if (!file.Commit()) {
        if (owner) ReportSafeFileError(owner, file, true);
        return 0;
    }
    return 1;
}

int twWriteTWC(HWND owner, const TWCHEADER* h, const std::string& path) {
    if (!h || path.empty()) return 0;
    HTWC hCopy = twCopyTwc(h, kImportDrop, false);
    if (!hCopy) {
        if (owner) twFileErrorMessage(owner, path, IDS_FILE_NO_MEMORY);
        return 0;
    }
    int ok = 0;
    bool fileForm = false;
    {
        GlobalLockGuard<TWCHEADER> copy(hCopy);
        FixOldDmcKeyEntries(copy.get());
        fileForm = ConvertTwcFile32bitto3(copy.get());
        if (fileForm)
            ok = twWriteTWC3(owner, copy.get(), path);
        else if (owner)
            twFileErrorMessage(owner, path, IDS_FILE_NO_MEMORY);
    }
    if (fileForm)
        twFreeFileFormTwc(&hCopy);
    else
        twFreeHTwc(&hCopy);
    return ok;
}

int twWriteHTWC(HWND owner, HTWC hTwc, const std::string& path) {
    GlobalLockGuard<const TWCHEADER> h(hTwc);
    if (!h) return 0;
    return twWriteTWC(owner, h.get(), path);
}
