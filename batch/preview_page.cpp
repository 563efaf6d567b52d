/*
 * Builds the preview page as one string, a card for each outcome. The outcomes are first sorted by
 * their manifest lines, so the order in which series finished does not show. Names, descriptions,
 * reasons and warnings pass through html() before they enter the page, and picture paths pass
 * through link() as well.
 */
#include "batch/preview_page.h"

#include <algorithm>
#include <cctype>

#include "batch/manifest_line.h"

namespace pelorin {

namespace {

// Double quotes are escaped because the result also goes into attribute values. A single quote
// passes unchanged, so those attributes have to be written in double quotes.
std::string html(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

// A path below the output folder as a relative link: each byte that is not plainly safe in a
// URL is percent-encoded.
std::string link(const std::string& path) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (const char c : path) {
        // char may be signed: a negative value is not valid for isalnum, and would give a wrong
        // index into kHex below.
        const auto byte = static_cast<unsigned char>(c);
        if (std::isalnum(byte) != 0 || c == '/' || c == '.' || c == '_' || c == '-') {
            text += c;
        } else {
            // A space, byte 0x20, becomes "%20", and a percent sign itself becomes "%25". A
            // character of several UTF-8 bytes gets one such group for each byte.
            text += '%';
            text += kHex[byte >> 4];
            text += kHex[byte & 15];
        }
    }
    return text;
}

constexpr const char* kStyle =
    "body{font-family:sans-serif;background:#f4f4f4;margin:16px}"
    "h1{font-size:20px}"
    ".card{background:#fff;border:2px solid #3060c0;margin:0 0 16px 0;padding:8px;width:760px}"
    ".card.failed{border-color:#c03030}.card.skipped{border-color:#a0a0a0}"
    ".card img{display:block;max-width:740px;margin:4px 0;image-rendering:pixelated}"
    ".name{font-weight:bold}.warn{color:#805000}.reason{color:#c03030}";

}  // namespace

// The index counts from 0, so the first of four shards gives "pelorin-preview.0-of-4.html".
std::string previewPageName(const std::optional<Shard>& shard) {
    return shard ? "pelorin-preview." + std::to_string(shard->index) + "-of-" +
                       std::to_string(shard->count) + ".html"
                 : "pelorin-preview.html";
}

std::string previewPageText(const std::vector<BatchOutcome>& outcomes) {
    // Each manifest line is made once here rather than at every comparison. The pointers lead into
    // `outcomes`, which outlives this list.
    std::vector<std::pair<std::string, const BatchOutcome*>> sorted;
    for (const BatchOutcome& outcome : outcomes) {
        sorted.emplace_back(manifestLine(outcome.entry), &outcome);
    }
    // Only the lines are compared, never the pointers, so memory addresses have no say in the
    // order.
    std::sort(sorted.begin(), sorted.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string page =
        "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>pelorin-convert: "
        "preview</title><style>" +
        std::string(kStyle) + "</style></head><body>\n<h1>" + std::to_string(sorted.size()) +
        (sorted.size() == 1 ? " series" : " series") + "</h1>\n";
    for (const auto& [line, outcome] : sorted) {
        const ManifestEntry& entry = outcome->entry;
        // The status word doubles as a CSS class: "failed" and "skipped" have border colours in
        // kStyle, and another word keeps the border of a plain card. Renaming a status means
        // changing the style too.
        page += std::string("<div class=\"card ") + statusName(entry.status) + "\">\n";
        page += "<div class=\"name\">" + html(outcome->name) + "</div>\n";
        page += "<div>" + html(entry.modality) +
                (entry.seriesNumber ? " series " + std::to_string(*entry.seriesNumber) : "") +
                (entry.description.empty() ? "" : ": " + html(entry.description)) + "</div>\n";
        page += "<div>" + std::to_string(entry.slices) +
                (entry.slices == 1 ? " slice" : " slices") + ", " + statusName(entry.status) +
                "</div>\n";
        if (!entry.reason.empty()) {
            page += "<div class=\"reason\">" + html(entry.reason) + "</div>\n";
        }
        for (const ManifestFile& file : entry.files) {
            // The ending is matched by case, so "S1.PNG" gets no picture.
            if (file.path.size() > 4 && file.path.ends_with(".png")) {
                // link() has to run before html(), or the escapes themselves would be
                // percent-encoded: "a&b.png" is linked as "a%26b.png".
                page +=
                    "<img src=\"" + html(link(file.path)) + "\" alt=\"" + html(file.path) + "\">\n";
            }
        }
        for (const std::string& warning : entry.warnings) {
            page += "<div class=\"warn\">warning: " + html(warning) + "</div>\n";
        }
        page += "</div>\n";
    }
    return page + "</body></html>\n";
}

}  // namespace pelorin
