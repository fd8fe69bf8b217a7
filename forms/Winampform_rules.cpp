// Line selection rules: keep each line column's scroll pair in step with its content row,
// and the page-2 switch.
#include "forms/Winampform.h"

#include <array>
#include <functional>

namespace forms {

// A fixed row cannot scroll: its column's pair is greyed out and cleared.
void Tfvarlo::FixedRowRule(ui::RadioButton& row, int column) {
    if (!row.Checked()) return;
    auto& left = LeftRadio(column);
    auto& right = RightRadio(column);
    left.SetEnabled(false);
    right.SetEnabled(false);
    left.SetChecked(false);
    right.SetChecked(false);
}

// Coming from a fixed row the pair wakes up scrolling left; between scrolling rows the
// pair is already live and keeps the direction the user chose.
void Tfvarlo::ScrollingRowRule(ui::RadioButton& row, int column) {
    if (!row.Checked()) return;
    auto& left = LeftRadio(column);
    auto& right = RightRadio(column);
    if (left.Enabled()) return;
    if (right.Enabled()) return;
    left.SetEnabled(true);
    right.SetEnabled(true);
    left.SetChecked(true);
}

void Tfvarlo::DisplayBothCheckBoxClick(ui::Control*) {
    // Page 2's radios, row by row with both lines of a row together.
    const std::array<std::reference_wrapper<ui::RadioButton>, 28> page2Radios{
        SongButton3,      SongButton4,      PlayButton3,    PlayButton4,    ProgressButton3, ProgressButton4,
        StatsButton3,     StatsButton4,     TimeButton3,    TimeButton4,    WampStatsButton3, WampStatsButton4,
        FilenameButton3,  FilenameButton4,  WampVButton3,   WampVButton4,   QuilVButton3,    QuilVButton4,
        URLButton3,       URLButton4,       EQButton3,      EQButton4,      EmptyButton3,    EmptyButton4,
        LeftButton3,      LeftButton4,      RightButton3,   RightButton4,
    };
    const std::array<std::reference_wrapper<ui::Control>, 3> page2Delay{Page2Delay, Page2Label, Page2SecondsLabel};

    if (!DisplayBothCheckBox.Checked()) {
        for (ui::RadioButton& r : page2Radios) r.SetEnabled(false);
        for (ui::Control& c : page2Delay) c.SetEnabled(false);
        for (ui::RadioButton& r : page2Radios) r.SetChecked(false);
        Page2Delay.SetText("0");
    }
    if (DisplayBothCheckBox.Checked()) {
        for (ui::RadioButton& r : page2Radios) r.SetEnabled(true);
        // Page 2 comes back blank; the fixed-row rule greys its scroll pairs again.
        EmptyButton3.SetChecked(true);
        EmptyButton4.SetChecked(true);
        for (ui::Control& c : page2Delay) c.SetEnabled(true);
        Page2Delay.SetText("10");
    }
}

}  // namespace forms
