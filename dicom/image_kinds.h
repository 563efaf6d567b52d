#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace pelorin {

// What a slice is besides an image of the acquisition, as its Image Type (0008,0008) and SOP
// Class UID (0008,0016) say: a few bits, so that every record of a slice keeps them.
namespace image_kind {
// Image Type value 3 is LOCALIZER: a scout or planning image.
inline constexpr std::uint8_t kLocalizer = 1;
// Image Type value 1 is DERIVED: pixel values calculated from other images (a reformat, a
// subtraction, a map), not reconstructed from the scanner's data.
inline constexpr std::uint8_t kDerived = 2;
// Image Type value 2 is SECONDARY: made after the examination (a screen capture, a report page).
inline constexpr std::uint8_t kSecondary = 4;
// The SOP Class is one of the Secondary Capture classes.
inline constexpr std::uint8_t kSecondaryCapture = 8;
inline constexpr std::uint8_t kAll = kLocalizer | kDerived | kSecondary | kSecondaryCapture;
// The kinds a conversion may be asked to leave out, as its words name them: localizers, derived
// images, and secondary ones by either sign.
inline constexpr std::array<std::uint8_t, 3> kSkipKinds = {kLocalizer, kDerived,
                                                           kSecondary | kSecondaryCapture};
}  // namespace image_kind

// The kinds an Image Type value says, its values between backslashes, padding aside.
std::uint8_t imageTypeKinds(std::string_view imageType);

// Whether a SOP Class UID, padding aside, is one of the Secondary Capture classes: the single
// frame one and the four multi-frame ones.
bool isSecondaryCaptureClass(std::string_view sopClassUid);

}  // namespace pelorin
