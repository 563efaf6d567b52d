// The transfer syntaxes of a catalogued series' slices: each record numbers its slice's among its
// series', and the slices made from the records, lent to a conversion or carried through an
// index file (old ones without the syntaxes among them), keep each slice's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "dicom/image_kinds.h"
#include "series/index_file.h"
#include "series/lent_series.h"
#include "series/series_catalogue.h"
#include "series/series_syntaxes.h"
#include "tests/support/dicom_builder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/tree_catalogue.h"

namespace pelorin {
namespace {

namespace fs = std::filesystem;

const std::string kExplicit = "1.2.840.10008.1.2.1";
const std::string kJpegLs = "1.2.840.10008.1.2.4.80";
const std::string kRle = "1.2.840.10008.1.2.5";

TEST(SeriesSyntaxes, NumbersEachOnceAndKeepsRoomForEveryKnownOne) {
    SeriesSyntaxes syntaxes;
    const std::string own = kExplicit + std::string(1, '\0');
    EXPECT_EQ(syntaxes.numberOf(own, kExplicit), 0);
    EXPECT_EQ(syntaxes.numberOf(own, kJpegLs), 1);
    EXPECT_EQ(syntaxes.numberOf(own, kJpegLs + " "), 1);  // padding is no other syntax
    EXPECT_EQ(syntaxes.numberOf(own, ""), 2);             // a file without one
    EXPECT_EQ(syntaxes.textOf(own, 0), own);
    EXPECT_EQ(syntaxes.textOf(own, 1), kJpegLs);
    EXPECT_EQ(syntaxes.textOf(own, 2), "");
    // Hostile files each naming a syntax of their own share one number past the most kept...
    std::set<int> numbers;
    for (int i = 0; i < 1000; ++i) {
        numbers.insert(syntaxes.numberOf(own, "1.2.3." + std::to_string(i)));
    }
    // (the empty one was the first the reader does not know)
    EXPECT_EQ(numbers.size(), SeriesSyntaxes::kMostUnknown - 1 + 1);
    EXPECT_EQ(syntaxes.textOf(own, static_cast<std::uint8_t>(*numbers.rbegin())),
              SeriesSyntaxes::kTooManyText);
    EXPECT_EQ(syntaxes.numberOf(own, "1.2.3.0"), *numbers.begin());
    // ... and a syntax the reader knows still has one of its own.
    const std::uint8_t rle = syntaxes.numberOf(own, kRle);
    EXPECT_GT(rle, *numbers.rbegin());
    EXPECT_EQ(syntaxes.textOf(own, rle), kRle);
    EXPECT_THROW(syntaxes.textOf(own, static_cast<std::uint8_t>(rle + 1)), std::out_of_range);
}

// A series of slices of the syntaxes `slices`, in that order; its own is the first's.
SeriesCatalogue catalogueOf(const fs::path& root, const std::vector<std::string>& slices) {
    SeriesCatalogue catalogue(root);
    SeriesFacts facts;
    facts.seriesInstanceUid = "2.25.88";
    facts.transferSyntaxUid = slices.front();
    for (std::size_t i = 0; i < slices.size(); ++i) {
        SliceRecord record;
        record.relativePath = (fs::path("s") / ("IM" + std::to_string(i))).native();
        record.instanceNumber = static_cast<std::int32_t>(i + 1);
        catalogue.add(record, facts, slices[i]);
    }
    return catalogue;
}

std::vector<std::string> syntaxesOf(const DicomSeries& series) {
    std::vector<std::string> texts;
    for (const auto& slice : series.slices) {
        texts.push_back(slice->transferSyntaxUidText());
    }
    return texts;
}

TEST(SeriesSyntaxes, EachSliceKeepsItsOwnThroughALoanAndAnIndex) {
    test::TempDir dir;
    const std::string own = kExplicit + std::string(1, '\0');
    const std::vector<std::string> slices = {own, kJpegLs, kExplicit, "", kRle, kJpegLs};
    const std::vector<std::string> bare = {own, kJpegLs, own, "", kRle, kJpegLs};
    SeriesCatalogue catalogue = catalogueOf(dir / "tree", slices);
    ASSERT_EQ(catalogue.series().size(), 1u);
    // A localizer of another syntax: its line names both.
    catalogue.seriesAt(0).slices[4].imageKinds = image_kind::kLocalizer;
    const CataloguedSeries& series = catalogue.series()[0];
    EXPECT_EQ(series.facts.otherSyntaxes.others(), (std::vector<std::string>{kJpegLs, "", kRle}));
    EXPECT_EQ(syntaxesOf(test::cataloguedSeries(catalogue, 0)), bare);
    {
        const auto before = series.slices;
        {
            LentSeries lent(catalogue.seriesAt(0), catalogue.root());
            std::reverse(lent.series().slices.begin(), lent.series().slices.end());
            std::vector<std::string> reversed(bare.rbegin(), bare.rend());
            EXPECT_EQ(syntaxesOf(lent.series()), reversed);
        }
        EXPECT_EQ(series.slices, before);
    }

    test::writeIndex(dir / "index", catalogue, {});
    const std::string text = test::readFile(dir / "index");
    // Only the slices of another syntax than the series' line name theirs.
    std::size_t named = 0;
    for (std::size_t at = text.find("\tsyntax="); at != std::string::npos;
         at = text.find("\tsyntax=", at + 1)) {
        ++named;
    }
    EXPECT_EQ(named, 4u) << text;
    SeriesCatalogue read(dir / "tree");
    readIndexFile(dir / "index", read);
    ASSERT_EQ(read.series().size(), 1u);
    EXPECT_EQ(read.series()[0].facts, series.facts);
    EXPECT_EQ(read.series()[0].facts.otherSyntaxes, series.facts.otherSyntaxes);
    EXPECT_EQ(read.series()[0].slices, series.slices);
    EXPECT_EQ(syntaxesOf(test::cataloguedSeries(read, 0)), bare);

    // The named fields in the other order.
    const std::string both = "\tkinds=1\tsyntax=" + kRle + "\n";
    ASSERT_NE(text.find(both), std::string::npos) << text;
    std::string swapped = text;
    swapped.replace(swapped.find(both), both.size(), "\tsyntax=" + kRle + "\tkinds=1\n");
    test::writeFile(dir / "swapped", swapped);
    SeriesCatalogue swappedRead(dir / "tree");
    readIndexFile(dir / "swapped", swappedRead);
    EXPECT_EQ(swappedRead.series()[0].slices, series.slices);

    // An index written before slices named their syntax: each is of its series'.
    std::string old = text;
    for (std::size_t at; (at = old.find("\tsyntax=")) != std::string::npos;) {
        old.erase(at, old.find('\n', at) - at);
    }
    test::writeFile(dir / "old", old);
    SeriesCatalogue oldRead(dir / "tree");
    readIndexFile(dir / "old", oldRead);
    EXPECT_EQ(syntaxesOf(test::cataloguedSeries(oldRead, 0)), std::vector<std::string>(6, own));

    // A named field twice, or of a name no index holds, breaks its line.
    for (const std::string& with :
         {"\tsyntax=" + kRle + "\tsyntax=" + kRle + "\n", "\tcolour=" + kRle + "\n",
          "\tsyntax" + kRle + "\n", "\tkinds=1\tsyntax=" + kRle + "\tkinds=1\n"}) {
        std::string broken = text;
        broken.replace(broken.find(both), both.size(), with);
        test::writeFile(dir / "broken", broken);
        SeriesCatalogue refused(dir / "tree");
        EXPECT_THROW(readIndexFile(dir / "broken", refused), IndexFileError) << with;
    }
}

}  // namespace
}  // namespace pelorin
