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
#include "forms/DisplayPreview.h"
#include "forms/ModuleWindow.h"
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
                           {"CustomPortDialog", &forms::kCustomPortDialogDesc},
                           {"DisplayPreview", &forms::kDisplayPreviewDesc},
                           {"ModuleWindow", &forms::kModuleWindowDesc}};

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

// A screen reader names a radio without caption by its accessible name: the label level with
// it and its column, so a copied row that kept another row's or column's name shows here.
TEST(DescriptionTables, EveryCaptionlessRadioIsNamedByItsLineAndTheLabelBesideIt) {
    std::vector<int> columnLefts;  // of the content panels, left to right
    for (int column = 1; column <= kColumns; ++column) columnLefts.push_back(Find(PanelOf(column))->left);
    int named = 0;
    for (const auto& c : forms::kFvarloDesc.controls) {
        if (c.kind != Kind::RadioButton) continue;
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.parent, nullptr);
        const ControlDesc* panel = Find(c.parent);
        ASSERT_NE(panel, nullptr);
        int column = 0;
        for (std::size_t i = 0; i < columnLefts.size(); ++i)
            if (columnLefts[i] == panel->left) column = static_cast<int>(i) + 1;
        ASSERT_NE(column, 0) << "not under a column";
        const int top = panel->top + c.top + kLabelBelowRadio;
        const char* label = nullptr;
        for (const auto& l : forms::kFvarloDesc.controls)
            if (l.kind == Kind::Label && l.left == kLabelLeft && l.top == top) label = l.caption;
        ASSERT_NE(label, nullptr) << "no label level with it";
        EXPECT_STREQ(c.caption, "");
        ASSERT_NE(c.accessibleName, nullptr);
        EXPECT_EQ(std::string(c.accessibleName), "Line " + std::to_string(column) + ": " + label);
        EXPECT_EQ(std::string(panel->accessibleName ? panel->accessibleName : ""), "Line " + std::to_string(column));
        ++named;
    }
    EXPECT_EQ(named, 56);  // 12 content rows and 2 scroll rows in 4 columns
}

// What takes the focus says what it is: its caption, its own name (a list: its caption is
// its value), or (an edit) the label
// just before it among its siblings, which is the window before it.
TEST(DescriptionTables, EveryControlThatTakesTheFocusHasAName) {
    for (const auto& w : kWindows) {
        const ControlDesc* previous = nullptr;
        for (const auto& c : w.desc->controls) {
            const bool named = (c.caption && *c.caption) || (c.accessibleName && *c.accessibleName);
            switch (c.kind) {
                case Kind::RadioButton:
                case Kind::CheckBox:
                case Kind::Button: EXPECT_TRUE(named) << w.name << ": " << c.name; break;
                case Kind::ComboBox:  // its caption is its value
                    EXPECT_TRUE(c.accessibleName && *c.accessibleName) << w.name << ": " << c.name;
                    break;
                case Kind::MaskEdit:
                    EXPECT_TRUE((c.accessibleName && *c.accessibleName) ||
                                (previous && previous->kind == Kind::Label && previous->parent == c.parent &&
                                 *previous->caption))
                        << w.name << ": " << c.name;
                    break;
                default: break;
            }
            if (c.kind != Kind::MainMenu && c.kind != Kind::MenuItem && c.kind != Kind::Timer) previous = &c;
        }
    }
}

}  // namespace
