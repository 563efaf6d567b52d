// The convert button: the conversion each radio state starts, seen through the files it writes;
// the controls and the progress bar around a conversion; the error boxes of a failed one.
#include <gtest/gtest.h>

#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/window/gap_series.h"
#include "tests/window/settings_file.h"
#include "tests/window/window_driver.h"

namespace pelorin::window_test {
namespace {

// Presses the convert button of the running program and judges the outcome by the files written,
// the state of the controls and the message boxes. A table gives the successful conversions their
// clicks, file names and byte checks. The tests of failures click without waiting, because the
// error box holds the conversion open; they inspect box and controls, dismiss the box and expect
// the window at rest again. Two further tests cover files of several images and a window with no
// conversion chosen.
constexpr std::size_t kS = GapSeries::kSliceBytes;

std::set<std::string> fileNames(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        names.insert(entry.path().filename().string());
    }
    return names;
}

std::string bytesOf(const std::filesystem::path& file) {
    return test::readFile(file);
}

// Tells a fill block by its form: each 16-bit word from the second on must equal the first. Which
// value is repeated does not matter. An odd length gives false and an empty string true, so
// callers check the size of the volume first.
bool isOneRepeatedWord(const std::string& bytes) {
    for (std::size_t i = 2; i + 1 < bytes.size(); i += 2) {
        if (bytes.compare(i, 2, bytes, 0, 2) != 0) {
            return false;
        }
    }
    return bytes.size() % 2 == 0;
}

// `files` is the whole content expected in the output folder, so a surplus file fails the case
// just as a missing one does. The contents are then left to checkBytes, which gets the folder and
// the series to compare with.
struct ConversionCase {
    const char* what;
    std::vector<ControlId> clicks;
    std::set<std::string> files;
    // Checks the written bytes against the series' pixels.
    std::function<void(const std::filesystem::path& out, const GapSeries&)> checkBytes;
};

// File numbers start at 1 while the series' pixels are indexed from 0.
void expectRawSlices(const std::filesystem::path& out, const GapSeries& series) {
    EXPECT_EQ(bytesOf(out / "scan0001.raw"), series.pixels[0]);
    EXPECT_EQ(bytesOf(out / "scan0002.raw"), series.pixels[1]);
    EXPECT_EQ(bytesOf(out / "scan0003.raw"), series.pixels[2]);
}

// Must stay above the table, which copies it: objects of one file are initialised in the order of
// their definitions, and a table placed earlier would copy a set not yet built.
const std::set<std::string> kRawFiles = {"scan0001.raw", "scan0002.raw", "scan0003.raw"};

// The rows run in order in one window, so a row starts from the radios the row before it left. The
// last row picks an inner volume option and then raw slices, and expects the raw files: an inner
// choice that is still set must not decide the conversion.
const ConversionCase kConversionCases[] = {
    {"raw slices", {kMultiRawRadio}, kRawFiles, expectRawSlices},
    {"one volume",
     {kVolumeOutputRadio, kSingleVolRadio},
     {"scan.vol", "scan.vif"},
     [](const std::filesystem::path& out, const GapSeries& series) {
         EXPECT_EQ(bytesOf(out / "scan.vol"),
                   series.pixels[0] + series.pixels[1] + series.pixels[2]);
     }},
    // "Split at the missing parts": one volume per unbroken run.
    {"one volume per run",
     {kVolumeOutputRadio, kSpaceMultiVolRadio},
     {"scan_1.vol", "scan_1.vif", "scan_2.vol", "scan_2.vif"},
     [](const std::filesystem::path& out, const GapSeries& series) {
         // The gap lies between the second and the third slice, which makes a run of two and a run
         // of one. Volumes are numbered from 1.
         EXPECT_EQ(bytesOf(out / "scan_1.vol"), series.pixels[0] + series.pixels[1]);
         EXPECT_EQ(bytesOf(out / "scan_2.vol"), series.pixels[2]);
     }},
    // "Fill in the missing parts": one volume, with one fill block where z = 6 is empty.
    {"filled volume",
     {kVolumeOutputRadio, kSpaceSingleVolRadio},
     {"scan.vol", "scan.vif"},
     [](const std::filesystem::path& out, const GapSeries& series) {
         const std::string volume = bytesOf(out / "scan.vol");
         // Has to stop the check here, since substr throws when its start lies past the end of a
         // short volume. The return leaves this lambda only; the test goes on to its next check.
         ASSERT_EQ(volume.size(), 4 * kS);
         EXPECT_EQ(volume.substr(0, 2 * kS), series.pixels[0] + series.pixels[1]);
         EXPECT_TRUE(isOneRepeatedWord(volume.substr(2 * kS, kS)));
         EXPECT_EQ(volume.substr(3 * kS), series.pixels[2]);
         // The fill block counts in the header: three slices give a depth of 4, with the z pitch
         // of 2 that places a slice at the empty position.
         EXPECT_NE(bytesOf(out / "scan.vif").find("size 2 2 4\r\npitch 0 0 2\r\n"),
                   std::string::npos);
     }},
    {"raw slices over a leftover inner radio",
     {kVolumeOutputRadio, kSpaceSingleVolRadio, kMultiRawRadio},
     kRawFiles,
     expectRawSlices},
};

// The window at rest, which has to be reached after a failed conversion as well as a successful
// one. The inner options and their group follow the volume radio, so they are expected enabled or
// disabled by its present state. The bar must be hidden and also back at 0.
void expectIdle(const PelorinWindow& pelorin) {
    for (ControlId id : {kInputFolderEdit, kOutputNameEdit, kInputBrowseButton, kOutputBrowseButton,
                         kConvertButton, kVolumeOutputRadio, kMultiRawRadio}) {
        EXPECT_TRUE(pelorin.isEnabled(id)) << id;
    }
    const bool isVolumeOutput = pelorin.isChecked(kVolumeOutputRadio);
    for (ControlId id :
         {kSingleVolRadio, kSpaceMultiVolRadio, kSpaceSingleVolRadio, kVolumeOptionsGroup}) {
        EXPECT_EQ(pelorin.isEnabled(id), isVolumeOutput) << id;
    }
    EXPECT_FALSE(pelorin.isVisible(kProgressBar));
    EXPECT_EQ(SendMessageW(pelorin.control(kProgressBar), PBM_GETPOS, 0, 0), 0);
}

// The window during a conversion. The tests look at it while an error box is still open, because
// the conversion has not yet returned at that point. The inner options are disabled whichever
// outer radio is chosen.
void expectConverting(const PelorinWindow& pelorin) {
    for (ControlId id : {kInputFolderEdit, kOutputNameEdit, kInputBrowseButton, kOutputBrowseButton,
                         kConvertButton, kVolumeOutputRadio, kMultiRawRadio, kSingleVolRadio,
                         kSpaceMultiVolRadio, kSpaceSingleVolRadio, kVolumeOptionsGroup}) {
        EXPECT_FALSE(pelorin.isEnabled(id)) << id;
    }
    EXPECT_TRUE(pelorin.isVisible(kProgressBar));
}

std::wstring withBackslash(const std::filesystem::path& folder) {
    return folder.wstring() + L"\\";
}

TEST(Conversion, EachRadioStartsItsConversion) {
    test::TempDir folder;
    const auto seriesFolder = folder / "series";
    std::filesystem::create_directory(seriesFolder);
    const GapSeries series = writeGapSeries(seriesFolder);

    PelorinWindow pelorin(folder.path());
    ASSERT_NE(pelorin.mainWindow(), nullptr);
    pelorin.setText(kInputFolderEdit, withBackslash(seriesFolder));
    int run = 0;
    for (const auto& c : kConversionCases) {
        SCOPED_TRACE(c.what);
        const auto out = folder / ("out" + std::to_string(++run));
        std::filesystem::create_directory(out);
        // The output field takes a folder and the stem of a name: `scan` becomes scan0001.raw,
        // scan.vol or scan_1.vol, depending on the mode.
        pelorin.setText(kOutputNameEdit, (out / "scan").wstring());
        for (ControlId id : c.clicks) {
            pelorin.click(id);
        }
        // The folder is read straight afterwards, so this relies on click coming back only when
        // the conversion is over.
        pelorin.click(kConvertButton);
        EXPECT_EQ(fileNames(out), c.files);
        c.checkBytes(out, series);
        expectIdle(pelorin);
        // The writer set the range to the number of slices; the bar is back at 0.
        EXPECT_EQ(SendMessageW(pelorin.control(kProgressBar), PBM_GETRANGE, FALSE, 0), 3);
    }
    EXPECT_EQ(pelorin.close(), 0);
}

// The message box's parts: the text (control 0xFFFF), the icon and the one OK button.
struct BoxParts {
    std::wstring text;
    HWND owner;
    std::vector<int> visibleButtons;
    bool hasErrorIcon;
};

// Called by EnumChildWindows for the box's children, with the address of the result vector in
// `data`. Window class names ignore case, hence the comparison without it. Returning TRUE keeps
// the enumeration going past children that are not visible buttons.
BOOL CALLBACK collectButton(HWND child, LPARAM data) {
    if (_wcsicmp(classOf(child).c_str(), L"Button") == 0 && IsWindowVisible(child)) {
        reinterpret_cast<std::vector<int>*>(data)->push_back(GetDlgCtrlID(child));
    }
    return TRUE;
}

// Icons are objects of their own process, so the box's icon is told by what it shows: the
// error icon is mostly red.
bool showsRedIcon(HWND icon) {
    RECT rect{};
    GetWindowRect(icon, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    // Also met when GetWindowRect fails, as the rectangle then keeps its zeros. A bitmap without
    // area could not be created or judged.
    if (width <= 0 || height <= 0) {
        return false;
    }
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    // The negative height asks for rows from top to bottom. At 32 bits a pixel the rows need no
    // padding, so pixel i starts at byte 4 * i.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    // The copy is taken from the screen, so it shows whatever is visible at that place now. A box
    // not yet painted gives false, and partsOf tries again.
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY);
    int red = 0;
    const auto* pixels = static_cast<const unsigned char*>(bits);  // blue, green, red, unused
    for (int i = 0; i < width * height; ++i) {
        const unsigned char* p = pixels + 4 * i;
        // A pixel counts as red if red is above 150 and both others are below 90: (200, 40, 40)
        // counts, while white and yellow fail on green.
        red += p[2] > 150 && p[1] < 90 && p[0] < 90;
    }
    // The bitmap is selected out before it is deleted, because GDI does not delete a bitmap that a
    // device context still holds.
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // More than a fifth of the area is enough: of the 1024 pixels of a 32 x 32 icon, 205 red ones
    // pass (1025 > 1024) and 204 do not.
    return red * 5 > width * height;
}

BoxParts partsOf(HWND box) {
    BoxParts parts{textOf(GetDlgItem(box, 0xFFFF)), GetWindow(box, GW_OWNER), {}, false};
    EnumChildWindows(box, collectButton, reinterpret_cast<LPARAM>(&parts.visibleButtons));
    // The icon's control is 20 in Windows' own box and 0x440 in Wine's.
    for (int iconId : {20, 0x440}) {
        if (HWND icon = GetDlgItem(box, iconId)) {
            // The box can be found before its icon is painted, so the colour is polled for up to 3
            // seconds. If neither control exists, hasErrorIcon stays false.
            parts.hasErrorIcon = waitFor([&] { return showsRedIcon(icon); }, 3s);
        }
    }
    return parts;
}

// Splits at LF and drops a CR before it, so both kinds of line end give the same lines. The result
// has at least one line, which makes front() valid even for an empty text. A final line end adds
// an empty line: "a\r\n" gives "a" and "".
std::vector<std::wstring> linesOf(const std::wstring& text) {
    std::vector<std::wstring> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(L'\n', start);
        std::wstring line = text.substr(start, end == std::wstring::npos ? end : end - start);
        if (!line.empty() && line.back() == L'\r') {
            line.pop_back();
        }
        lines.push_back(line);
        if (end == std::wstring::npos) {
            return lines;
        }
        start = end + 1;
    }
}

// The command is posted, not sent, so the test does not wait inside the box's own handling of it.
// Callers check the idle state next, hence the wait for the box to go and the sync after it.
void dismiss(const PelorinWindow& pelorin, HWND box) {
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    EXPECT_TRUE(waitFor([&] { return !IsWindow(box) || !IsWindowVisible(box); }));
    pelorin.sync();
}

TEST(Conversion, AFolderWithoutSlicesShowsTheErrorBox) {
    test::TempDir folder;
    const auto empty = folder / "empty";
    std::filesystem::create_directory(empty);
    PelorinWindow pelorin(folder.path());
    ASSERT_NE(pelorin.mainWindow(), nullptr);
    pelorin.setText(kInputFolderEdit, withBackslash(empty));
    pelorin.setText(kOutputNameEdit, (folder / "scan").wstring());

    // Once with raw slices chosen and once with a volume: the volume options come back only
    // for the second.
    for (ControlId choice : {kMultiRawRadio, kVolumeOutputRadio}) {
        SCOPED_TRACE(choice);
        pelorin.click(choice);
        pelorin.clickWithoutWaiting(kConvertButton);
        const HWND box = pelorin.waitForDialog(L"DICOMファイル指定エラー");
        ASSERT_NE(box, nullptr);
        const BoxParts parts = partsOf(box);
        EXPECT_TRUE(linesOf(parts.text).front() == L"DICOMファイルが存在しません。");
        EXPECT_EQ(parts.owner, nullptr);
        EXPECT_EQ(parts.visibleButtons, std::vector<int>{IDOK});
        EXPECT_TRUE(parts.hasErrorIcon);
        expectConverting(pelorin);
        dismiss(pelorin, box);
        expectIdle(pelorin);
    }
    // The failed conversions left nothing behind: beside the program there is just the input
    // folder.
    EXPECT_EQ(fileNames(folder.path()), (std::set<std::string>{"Pelorin.exe", "empty"}));
    EXPECT_EQ(pelorin.close(), 0);
}

TEST(Conversion, AnOutputThatCannotBeWrittenShowsAnErrorBoxNamingTheFile) {
    test::TempDir folder;
    const auto seriesFolder = folder / "series";
    std::filesystem::create_directory(seriesFolder);
    writeGapSeries(seriesFolder);
    PelorinWindow pelorin(folder.path());
    ASSERT_NE(pelorin.mainWindow(), nullptr);
    pelorin.setText(kInputFolderEdit, withBackslash(seriesFolder));
    // The folder `missing` is not created, so the first slice file cannot be opened. No radio is
    // clicked in this test; the .raw name expected below rests on raw slices being the choice at
    // the start.
    const auto missing = folder / "missing" / "scan";
    pelorin.setText(kOutputNameEdit, missing.wstring());

    pelorin.clickWithoutWaiting(kConvertButton);
    const HWND box = pelorin.waitForDialog([](HWND) { return true; });
    ASSERT_NE(box, nullptr);
    const BoxParts parts = partsOf(box);
    const auto lines = linesOf(parts.text);
    // One line for the message and one for the file at least; the stop also guards the use of
    // front() below.
    ASSERT_GE(lines.size(), 2u);
    EXPECT_FALSE(lines.front().empty());
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), missing.wstring() + L"0001.raw") !=
                lines.end());
    EXPECT_EQ(parts.owner, nullptr);
    EXPECT_EQ(parts.visibleButtons, std::vector<int>{IDOK});
    EXPECT_TRUE(parts.hasErrorIcon);
    expectConverting(pelorin);
    // The writer had set the range before it failed.
    EXPECT_EQ(SendMessageW(pelorin.control(kProgressBar), PBM_GETRANGE, FALSE, 0), 3);
    dismiss(pelorin, box);
    expectIdle(pelorin);
    EXPECT_EQ(pelorin.close(), 0);
}

// 2 x 2 samples of 16 bits, each its own: `first`, first + 1, ...
std::string samplesFrom(std::uint16_t first, std::size_t count = 4) {
    std::string bytes;
    for (std::size_t k = 0; k < count; ++k) {
        bytes += test::u16(static_cast<std::uint16_t>(first + k));
    }
    return bytes;
}

// The attributes of 2 x 2 slices of 16-bit samples, rows and columns of `size`.
test::DicomBuilder& imageOf(test::DicomBuilder& b, std::uint16_t size) {
    return b.explicitElement(0x0028, 0x0002, "US", test::u16(1))
        .explicitElement(0x0028, 0x0010, "US", test::u16(size))
        .explicitElement(0x0028, 0x0011, "US", test::u16(size))
        .explicitElement(0x0028, 0x0100, "US", test::u16(16))
        .explicitElement(0x0028, 0x0101, "US", test::u16(16))
        .explicitElement(0x0028, 0x0102, "US", test::u16(15))
        .explicitElement(0x0028, 0x0103, "US", test::u16(0));
}

// The window converts a file of several images as it converts a folder of one slice each: an
// enhanced file of three frames at z = 10, 8 and 4 (their positions in its Per-frame Functional
// Groups) fills the gap at 6, and a mosaic of 2 x 2 tiles is cut into its four images.
TEST(Conversion, AFileOfSeveralImagesIsASliceOfEachImage) {
    test::TempDir folder;
    std::filesystem::create_directories(folder / "enhanced");
    std::filesystem::create_directories(folder / "mosaic");
    test::DicomBuilder enhanced;
    imageOf(enhanced.preamble(), 2)
        .explicitElement(0x0028, 0x0008, "IS", "3 ")
        .explicitHeader(0x5200, 0x9230, "SQ", 0xFFFFFFFF);
    // Builds one item per frame, with the position in a sequence nested inside it. Items and
    // sequences have undefined length, so each must be closed by its delimiter, innermost first.
    // The space after 8 and 4 keeps the value at an even length, as DICOM demands.
    for (const char* z : {"10", "8 ", "4 "}) {
        enhanced.itemUndefined()
            .explicitHeader(0x0020, 0x9113, "SQ", 0xFFFFFFFF)
            .itemUndefined()
            .explicitElement(0x0020, 0x0032, "DS", std::string("0\\0\\") + z)
            .itemDelimiter()
            .sequenceDelimiter()
            .itemDelimiter();
    }
    // Samples 100 to 111, four to a frame. No value occurs twice, so a frame or row in the wrong
    // place shows.
    const std::string frames = samplesFrom(100, 12);
    enhanced.sequenceDelimiter()
        .explicitElement(0x7FE0, 0x0010, "OW", frames)
        .writeTo(folder / "enhanced" / "frames.dcm");
    // Row by row: tile 0's rows are samples 0-1 and 4-5 of the mosaic, tile 1's 2-3 and 6-7.
    const std::string mosaic = samplesFrom(200, 16);
    test::DicomBuilder tiles;
    // The file itself is one 4 x 4 image. The image count of 4 in (0019,100A) makes it a grid of 2
    // x 2 tiles, each 4 / 2 = 2 samples wide and high.
    imageOf(tiles.preamble(), 4)
        .explicitElement(0x0008, 0x0008, "CS", "ORIGINAL\\PRIMARY\\MOSAIC ")
        .explicitElement(0x0018, 0x0088, "DS", "2 ")
        .explicitElement(0x0019, 0x0010, "LO", "SIEMENS MR HEADER ")
        .explicitElement(0x0019, 0x100A, "US", test::u16(4))
        .explicitElement(0x0020, 0x0032, "DS", "0\\0\\0 ")
        .explicitElement(0x0020, 0x0037, "DS", "1\\0\\0\\0\\1\\0 ")
        .explicitElement(0x0028, 0x0030, "DS", "1\\1 ")
        .explicitElement(0x7FE0, 0x0010, "OW", mosaic)
        .writeTo(folder / "mosaic" / "mosaic.dcm");
    const auto tile = [&](std::size_t first) {
        // A tile is two pieces of 4 bytes, the second one mosaic row of 4 samples further on.
        // tile(2) joins samples 2-3 (bytes 4-7) and 6-7 (bytes 12-15).
        return mosaic.substr(2 * first, 4) + mosaic.substr(2 * (first + 4), 4);
    };

    PelorinWindow pelorin(folder.path());
    ASSERT_NE(pelorin.mainWindow(), nullptr);
    pelorin.click(kVolumeOutputRadio);
    pelorin.click(kSpaceSingleVolRadio);
    for (const char* input : {"enhanced", "mosaic"}) {
        SCOPED_TRACE(input);
        const auto out = folder / (std::string(input) + "-out");
        std::filesystem::create_directory(out);
        pelorin.setText(kInputFolderEdit, withBackslash(folder / input));
        pelorin.setText(kOutputNameEdit, (out / "scan").wstring());
        pelorin.click(kConvertButton);
        EXPECT_EQ(fileNames(out), (std::set<std::string>{"scan.vol", "scan.vif"}));
        const std::string volume = bytesOf(out / "scan.vol");
        ASSERT_EQ(volume.size(), 4 * kS);
        if (std::string(input) == "enhanced") {
            // Samples 100-107 are the frames at z = 10 and 8, the fill block stands for z = 6, and
            // 108-111 at z = 4 come last.
            EXPECT_EQ(volume.substr(0, 2 * kS), frames.substr(0, 2 * kS));
            EXPECT_TRUE(isOneRepeatedWord(volume.substr(2 * kS, kS)));
            EXPECT_EQ(volume.substr(3 * kS), frames.substr(2 * kS));
            EXPECT_NE(bytesOf(out / "scan.vif").find("size 2 2 4\r\npitch 0 0 2\r\n"),
                      std::string::npos);
        } else {
            // The tiles begin at samples 0, 2, 8 and 10, so they are taken from left to right and
            // then downwards. Evenly spaced images leave no gap, and nothing is filled in although
            // that option is chosen.
            EXPECT_EQ(volume, tile(0) + tile(2) + tile(8) + tile(10));
            EXPECT_NE(bytesOf(out / "scan.vif").find("size 2 2 4\r\npitch 1 1 2\r\n"),
                      std::string::npos);
        }
        expectIdle(pelorin);
    }
    EXPECT_EQ(pelorin.close(), 0);
}

TEST(Conversion, WithNoConversionRadioCheckedNoJobRuns) {
    test::TempDir folder;
    const auto empty = folder / "empty";
    std::filesystem::create_directory(empty);
    // Has to be in place before the window starts. With this mode the volume radio is checked but
    // no inner option is, so the button has no conversion to start.
    writeUnicodeSettings(folder / "Pelorin.ini", L"[Option]\r\nMode=none\r\n");
    PelorinWindow pelorin(folder.path());
    ASSERT_NE(pelorin.mainWindow(), nullptr);
    // A job on the empty folder would show its error box.
    pelorin.setText(kInputFolderEdit, withBackslash(empty));
    pelorin.clickWithoutWaiting(kConvertButton);
    pelorin.sync();
    // That no box appears can be shown only by waiting, so the limit is cut to one second, which a
    // passing run spends in full.
    EXPECT_EQ(pelorin.waitForDialog([](HWND) { return true; }, 1s), nullptr);
    expectIdle(pelorin);
    EXPECT_TRUE(pelorin.isChecked(kVolumeOutputRadio));
    EXPECT_EQ(pelorin.close(), 0);
}

}  // namespace
}  // namespace pelorin::window_test
