// docs/clipboard.md shows the clipboard's sources in a table of its own: its
// rows must name the library's sources in the library's order, and its probe
// column must say which of them the probe counts, and when it asks.
#include "PhotoUtil/Clipboard/ClipboardSources_p.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Vexaro::PhotoUtil::ClipboardDataKind;
using Vexaro::PhotoUtil::ClipboardSource;
using Vexaro::PhotoUtil::ClipboardSources;

// Strips spaces but not tabs. For "  a b " the first other character is at 2 and the last at 4, so
// three characters from 2 on remain. Text of spaces alone gives an empty string.
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        return std::string();
    }
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The first character is skipped as the opening bar, so the row must not be empty. "| a | b |"
// gives the two cells a and b, since nothing follows the closing bar. A bar inside a cell would
// split it.
std::vector<std::string> Cells(const std::string& row)
{
    std::vector<std::string> cells;
    std::stringstream stream(row.substr(1));
    std::string cell;
    while (std::getline(stream, cell, '|')) {
        cells.push_back(Trimmed(cell));
    }
    return cells;
}

// The rows of the table whose header begins with "| source |", as cells.
std::vector<std::vector<std::string>> SourceTable()
{
    std::ifstream doc(PHOTOUTIL_CLIPBOARD_DOC);
    std::vector<std::vector<std::string>> rows;
    std::string line;
    // Skips to the header. If the file cannot be read or has no such header, the loop ends at the
    // failed read and the table comes back empty.
    while (std::getline(doc, line) && line.rfind("| source |", 0) != 0) {
    }
    std::getline(doc, line); // |---|---|
    // The table ends at the first line that does not begin with a bar.
    while (std::getline(doc, line) && line.rfind('|', 0) == 0) {
        rows.push_back(Cells(line));
    }
    return rows;
}

// The backticks belong to the text of the document. NoData must be sorted out by the caller,
// because here it would be named as an image.
const char* AnswerName(ClipboardDataKind kind)
{
    return kind == ClipboardDataKind::SceneItems ? "`SceneItems`" : "`Image`";
}

TEST(SourceOrderDoc, RowsNameTheSourcesInTheirOrder)
{
    std::vector<std::string> documented;
    for (const std::vector<std::string>& row : SourceTable()) {
        documented.push_back(row.front());
    }
    std::vector<std::string> sources;
    for (const ClipboardSource& source : ClipboardSources()) {
        sources.push_back(source.name);
    }
    EXPECT_EQ(documented, sources) << PHOTOUTIL_CLIPBOARD_DOC;
}

TEST(SourceOrderDoc, ProbeColumnTellsWhatTheProbeAsksAndAnswers)
{
    std::vector<std::string> asked;
    // Answering Nothing each time keeps the walk from settling on a source, so asked collects the
    // names in the order of the probe.
    Vexaro::PhotoUtil::WalkProbe([&asked](const ClipboardSource& source) {
        asked.push_back(source.name);
        return Vexaro::PhotoUtil::SourceYield::Nothing;
    });
    const std::vector<std::vector<std::string>> rows = SourceTable();
    // Rows and sources are paired by index below, so unequal counts must stop the test first.
    ASSERT_EQ(rows.size(), ClipboardSources().size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const ClipboardSource& source = ClipboardSources()[i];
        ASSERT_GE(rows[i].size(), 3u) << source.name;
        const std::string& probe = rows[i][2];
        if (source.probeAnswer == ClipboardDataKind::NoData) {
            EXPECT_EQ(probe, "-") << source.name;
            continue;
        }
        std::size_t place = 0;
        while (place < asked.size() && asked[place] != source.name) {
            ++place;
        }
        // stoul reads the leading digits and ignores the rest of the cell. Places in asked count
        // from 0 but those in the document from 1, so the first source asked must be documented as
        // 1.
        EXPECT_EQ(std::stoul(probe), place + 1) << source.name << ": " << probe;
        EXPECT_NE(probe.find(AnswerName(source.probeAnswer)), std::string::npos) << source.name << ": " << probe;
    }
}

} // namespace
