#pragma once

#include <string>
#include <string_view>

namespace pelorin {

// Why a path that a name record or mark read from the output folder gives is none that the
// batch may open, replace or remove under the output name `name`, or nothing when it may. Such
// files are not trusted: another user, or an archive converted in place, may have planted them.
// A path may be touched only where it is relative with "/" between its parts, none of them empty,
// "." or "..", none of the forms Windows reads as a drive, a root or a stream (":" or "\"),
// none of the batch's own (isReservedToolName), and where it is one of the files the name can
// have: in the name's folder, its leaf beginning with the name's leaf.
std::string listedFileProblem(std::string_view path, std::string_view name);

// The same of a name itself (as a mark gives it): relative, of safe parts.
std::string listedNameProblem(std::string_view name);

}  // namespace pelorin
