// The description tables checked against what they must agree with: unique names, and on the
// configuration window the content radios where the one content-row table puts them, each
// bound to its own column's handler, in keyboard order and one group per column.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "forms/About.h"
#include "forms/CustomPortDlg.h"
#include "forms/Winampform.h"
#include "layout/convert.h"
#include "layout/record.h"

namespace {

using ui::ControlDesc;
using ui::Kind;

constexpr int kColumns = 4;
// Where the grid stands: row i's radio is at this top + 16 i inside its column's panel, and
// its caption label beside the first column, one pixel lower.
constexpr int kRadioTop = 8, kRadioLeft = 8, kRowStep = 16;
constexpr int kLabelLeft = 128, kLabelBelowRadio = 1;

struct Window {
    const char* name;
    const ui::FormDesc* desc;
};
const Window kWindows[] = {{"fvarlo", &forms::kFvarloDesc},
                           {"FormAbout", &forms::kFormAboutDesc},
                           {"CustomPortDialog", &forms::kCustomPortDialogDesc}};

TEST(DescriptionTables, NamesAreUniqueAndParentsComeFirst) {
    for (const auto& w : kWindows) {
        std::set<std::string_view> seen;
        for (const auto& c : w.desc->controls) {
            ASSERT_NE(c.name, nullptr) << w.name;
            if (c.parent) {
                EXPECT_TRUE(seen.count(c.parent)) << w.name << ": " << c.name << " before its parent";
            }
            EXPECT_TRUE(seen.insert(c.name).second) << w.name << ": " << c.name << " twice";
        }
    }
}

const ControlDesc* Find(std::string_view name) {
    for (const auto& c : forms::kFvarloDesc.controls)
        if (name == c.name) return &c;
    return nullptr;
}

std::string PanelOf(int column) { return "Panel" + std::to_string(column); }

TEST(DescriptionTables, EveryContentRadioStandsInItsRowAndColumnWithItsOwnHandler) {
    const ControlDesc* panel1 = Find(PanelOf(1));
    ASSERT_NE(panel1, nullptr);
    for (int column = 1; column <= kColumns; ++column) {
        for (std::size_t row = 0; row < layout::kContentRows.size(); ++row) {
            const std::string name = layout::ContentRadioName(static_cast<int>(row), column);
            SCOPED_TRACE(name);
            const ControlDesc* c = Find(name);
            ASSERT_NE(c, nullptr);
            EXPECT_EQ(c->kind, Kind::RadioButton);
            ASSERT_NE(c->parent, nullptr);
            EXPECT_EQ(c->parent, PanelOf(column));
            ASSERT_NE(c->onClick, nullptr);
            EXPECT_EQ(std::string(c->onClick), name + "Click");
            EXPECT_EQ(c->left, kRadioLeft);
            EXPECT_EQ(c->top, kRadioTop + kRowStep * static_cast<int>(row));
        }
    }
    // The captions beside the grid, in the table's order.
    for (std::size_t row = 0; row < layout::kContentRows.size(); ++row) {
        const auto& r = layout::kContentRows[row];
        const int top = panel1->top + kRadioTop + kRowStep * static_cast<int>(row) + kLabelBelowRadio;
        bool found = false;
        for (const auto& c : forms::kFvarloDesc.controls)
            found |= c.kind == Kind::Label && c.caption == r.caption && c.left == kLabelLeft && c.top == top;
        EXPECT_TRUE(found) << "no label \"" << r.caption << "\" at " << kLabelLeft << "," << top;
    }
}

// Radios of a panel form one group, and creation order is keyboard order.
TEST(DescriptionTables, EachColumnPanelHoldsExactlyItsRowsInKeyboardOrder) {
    std::vector<std::string> panels;
    for (const auto& c : forms::kFvarloDesc.controls)
        if (c.kind == Kind::Panel && std::string_view(c.name).substr(0, 5) == "Panel") panels.push_back(c.name);
    ASSERT_GE(panels.size(), static_cast<std::size_t>(kColumns));
    for (int column = 1; column <= kColumns; ++column) {
        EXPECT_EQ(panels[static_cast<std::size_t>(column - 1)], PanelOf(column)) << "columns left to right";
        std::vector<std::string> radios;
        for (const auto& c : forms::kFvarloDesc.controls)
            if (c.parent && c.parent == PanelOf(column)) {
                EXPECT_EQ(c.kind, Kind::RadioButton) << c.name;
                radios.push_back(c.name);
            }
        std::vector<std::string> expected;
        for (std::size_t row = 0; row < layout::kContentRows.size(); ++row)
            expected.push_back(layout::ContentRadioName(static_cast<int>(row), column));
        EXPECT_EQ(radios, expected) << PanelOf(column);
    }
}

}  // namespace
