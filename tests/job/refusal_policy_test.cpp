// Which findings refuse a series, in which mode, and which of them --as-stored lifts.
#include <gtest/gtest.h>

#include <vector>

#include "job/refusal_policy.h"

namespace pelorin {
namespace {

enum class Heard { NotHeard, Warning, Refusal, FirmRefusal };

// Sends a single finding through checkedFindings and reads the verdict from the result: no entry
// means the mode does not concern it, an entry without advice is a warning, and one with advice is
// a refusal, firm or not.
Heard heardOf(const FindingFacts& facts, ConversionMode mode, bool asStored) {
    const std::vector<CheckedFinding> checked =
        checkedFindings({SeriesFinding{facts}}, mode, asStored);
    // Has to come first, as checked[0] does not exist in an empty list.
    if (checked.empty()) {
        return Heard::NotHeard;
    }
    if (checked[0].refusalAdvice == nullptr) {
        return Heard::Warning;
    }
    return checked[0].isFirm ? Heard::FirmRefusal : Heard::Refusal;
}

// The facts are default-constructed, so the verdict rests on the kind of finding and the mode, not
// on any measured number.
TEST(RefusalPolicy, RefusesWhatTheOutputWouldMisrepresent) {
    struct Case {
        const char* name;
        FindingFacts facts;
        ConversionMode mode;
        Heard plain;
        Heard asStored;
    };
    const std::vector<Case> cases = {
        {"compressed", CompressedPixelData{}, kSingleVolume, Heard::Refusal, Heard::Warning},
        {"frames", SeveralFrames{}, kMultiRaw, Heard::Refusal, Heard::Warning},
        {"padding", MostlyPadding{}, kRunVolumes, Heard::Refusal, Heard::Warning},
        {"other size", OtherSize{}, kSingleVolume, Heard::Warning, Heard::Warning},
        {"sheared", ShearedStack{}, kFilledVolume, Heard::Warning, Heard::Warning},
        {"series", SeveralSeries{}, kMultiRaw, Heard::Warning, Heard::Warning},
        {"fill, filled", TooManyFillBlocks{}, kFilledVolume, Heard::FirmRefusal,
         Heard::FirmRefusal},
        {"fill, volume", TooManyFillBlocks{}, kSingleVolume, Heard::NotHeard, Heard::NotHeard},
        {"fill, runs", TooManyFillBlocks{}, kRunVolumes, Heard::NotHeard, Heard::NotHeard},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(heardOf(c.facts, c.mode, false), c.plain) << c.name;
        // With --as-stored a plain refusal drops to a warning and is still heard; a firm one stays
        // as it was.
        EXPECT_EQ(heardOf(c.facts, c.mode, true), c.asStored) << c.name << ", --as-stored";
    }
}

TEST(RefusalPolicy, InfoNamesTheRefusalsThatAsStoredLifts) {
    EXPECT_NE(refusalAdviceOf(SeriesFinding{CompressedPixelData{}}), nullptr);
    EXPECT_NE(refusalAdviceOf(SeriesFinding{MostlyPadding{}}), nullptr);
    // Null here although a filled volume is refused for it: that refusal is firm, so --as-stored
    // could not lift it.
    EXPECT_EQ(refusalAdviceOf(SeriesFinding{TooManyFillBlocks{}}), nullptr);
    EXPECT_EQ(refusalAdviceOf(SeriesFinding{RepeatedInstances{}}), nullptr);
}

}  // namespace
}  // namespace pelorin
