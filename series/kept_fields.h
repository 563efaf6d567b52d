#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <tuple>
#include <type_traits>

#include "dicom/slice_fields.h"
#include "dicom/slice_header.h"
#include "series/slice_record.h"

namespace pelorin::kept_fields {

// One field that a slice record or a series' facts keep: its member there and, where it has one,
// the member of the header that it is copied from and back into.
template <auto Kept, auto Header>
struct KeptField {
    static constexpr auto kept = Kept;
    static constexpr auto header = Header;
};
// A field of the record's own: no header field gives it.
template <auto Kept>
using Own = KeptField<Kept, nullptr>;

// The numbers a slice record keeps, in the order of an index line. The path, the presence bits
// and the SOP Instance UID's hash are the record's own; the last write is the walk's, told to
// the record apart from the header's.
using RecordFields = std::tuple<
    KeptField<&SliceRecord::instanceNumber, &SliceFields::instanceNumber>,
    KeptField<&SliceRecord::imagePosition, &SliceFields::imagePosition>,
    KeptField<&SliceRecord::imageOrientation, &SliceFields::imageOrientation>,
    KeptField<&SliceRecord::pixelSpacing, &SliceFields::pixelSpacing>,
    KeptField<&SliceRecord::sliceThickness, &SliceFields::sliceThickness>,
    KeptField<&SliceRecord::spacingBetweenSlices, &SliceFields::spacingBetweenSlices>,
    KeptField<&SliceRecord::sliceLocation, &SliceFields::sliceLocation>,
    KeptField<&SliceRecord::rescaleIntercept, &SliceFields::rescaleIntercept>,
    KeptField<&SliceRecord::rescaleSlope, &SliceFields::rescaleSlope>,
    KeptField<&SliceRecord::rows, &SliceFields::rows>,
    KeptField<&SliceRecord::columns, &SliceFields::columns>,
    KeptField<&SliceRecord::bitsAllocated, &SliceFields::bitsAllocated>,
    KeptField<&SliceRecord::bytesPerPixel, &SliceFields::bytesPerPixel>,
    KeptField<&SliceRecord::bitsStored, &SliceFields::bitsStored>,
    KeptField<&SliceRecord::highBit, &SliceFields::highBit>,
    KeptField<&SliceRecord::pixelRepresentation, &SliceFields::pixelRepresentation>,
    KeptField<&SliceRecord::samplesPerPixel, &SliceFields::samplesPerPixel>,
    KeptField<&SliceRecord::planarConfiguration, &SliceFields::planarConfiguration>,
    KeptField<&SliceRecord::numberOfFrames, &SliceFields::numberOfFrames>,
    Own<&SliceRecord::sopInstanceUidHash>,
    KeptField<&SliceRecord::decodeWarnings, &SliceFields::decodeWarnings>,
    KeptField<&SliceRecord::pixelDataOffset, &SliceFields::pixelDataOffset>,
    KeptField<&SliceRecord::pixelDataLength, &SliceFields::pixelDataLength>,
    KeptField<&SliceRecord::fileSize, &SliceFields::fileSize>,
    KeptField<&SliceRecord::isPixelDataEncapsulated, &SliceFields::isPixelDataEncapsulated>,
    KeptField<&SliceRecord::modifiedNanoseconds, &SliceFields::modifiedNanoseconds>,
    Own<&SliceRecord::presentFlags>>;

// What a series' facts keep of its first slice's header, in the order of an index line; the
// presence bits are the facts' own.
using FactsFields = std::tuple<
    KeptField<&SeriesFacts::seriesInstanceUid, &SliceHeader::seriesInstanceUid>,
    KeptField<&SeriesFacts::studyInstanceUid, &SliceHeader::studyInstanceUid>,
    KeptField<&SeriesFacts::patientId, &SliceHeader::patientId>,
    KeptField<&SeriesFacts::studyDate, &SliceHeader::studyDate>,
    KeptField<&SeriesFacts::modality, &SliceHeader::modality>,
    KeptField<&SeriesFacts::seriesDescription, &SliceHeader::seriesDescription>,
    KeptField<&SeriesFacts::specificCharacterSet, &SliceHeader::specificCharacterSet>,
    KeptField<&SeriesFacts::photometricInterpretation, &SliceHeader::photometricInterpretation>,
    KeptField<&SeriesFacts::transferSyntaxUid, &SliceHeader::transferSyntaxUid>,
    KeptField<&SeriesFacts::seriesNumber, &SliceFields::seriesNumber>,
    Own<&SeriesFacts::presentFlags>>;

// Calls `each` with every field of the table, in its order.
template <class Fields, class Each>
void forEach(Each&& each) {
    std::apply([&](auto... field) { (each(field), ...); }, Fields{});
}

template <class T>
struct IsArray : std::false_type {};
template <class T, std::size_t N>
struct IsArray<std::array<T, N>> : std::true_type {};

// Calls `each` on every value of a kept field: each element of an array in turn.
template <class Value, class Each>
void eachValue(Value& value, Each&& each) {
    if constexpr (IsArray<std::remove_const_t<Value>>::value) {
        for (auto& element : value) {
            each(element);
        }
    } else {
        each(value);
    }
}

// `to = from`, element by element for arrays of another element type (the counts a record keeps
// narrower than a header).
template <class To, class From>
void copyValue(To& to, const From& from) {
    if constexpr (std::is_assignable_v<To&, const From&>) {
        to = from;
    } else {
        static_assert(IsArray<To>::value && IsArray<From>::value &&
                      std::tuple_size_v<To> == std::tuple_size_v<From>);
        for (std::size_t i = 0; i < to.size(); ++i) {
            to[i] = from[i];
        }
    }
}

// Copies into `kept` (a record or facts) every field of the table that a header gives.
template <class Fields, class Header, class Kept>
void takeFields(const Header& header, Kept& kept) {
    forEach<Fields>([&](auto field) {
        using F = decltype(field);
        if constexpr (!std::is_same_v<std::remove_cv_t<decltype(F::header)>, std::nullptr_t>) {
            copyValue(kept.*F::kept, header.*F::header);
        }
    });
}

// The reverse: gives `header` every field of the table that it has.
template <class Fields, class Kept, class Header>
void giveFields(const Kept& kept, Header& header) {
    forEach<Fields>([&](auto field) {
        using F = decltype(field);
        if constexpr (requires { header.*F::header; }) {
            copyValue(header.*F::header, kept.*F::kept);
        }
    });
}

}  // namespace pelorin::kept_fields
