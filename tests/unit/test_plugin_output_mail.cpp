// What the output thread takes between its wakes when the size changes: whichever order the
// player's thread and the output thread meet in, no frame rendered before the new settings
// reaches the module, whose cells past the new width stay blank (judged on the chip model).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "module/hd44780.h"
#include "plugin/core/output_mail.h"
#include "tests/model/hd44780_model.h"
#include "tests/unit/module_frames.h"

namespace {

using namespace quil_plugin;
using testing_support::TextFrame;

TEST(OutputMail, NoFrameOfTheOldSizeReachesTheModuleAfterAChangeOfSize) {
    // The player's thread: the old frame, then the restart and the new frame, as a reload does
    // them; the output thread takes what came at the points each case marks ('t').
    const display::Frame wide = TextFrame(20, "Artist - A Kit Title", "Playing        1:23");
    const display::Frame narrow = TextFrame(16, "rtist - A Kit Ti", "Playing     1:24");
    const struct Case {
        const char* name;
        const char* order;  // o: the old frame shown, r: the restart, n: the new frame, t: a take
    } cases[] = {
        {"taken apart", "otrtnt"},
        {"the old frame taken with the restart", "ortnt"},
        {"all at once", "ornt"},
        {"the old frame taken before", "otrnt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OutputMail mail;
        ModuleSettings settings;
        chip::Model model(chip::Prior::EightBit);
        chip::ModelPort port(model);
        module::Driver driver(port);
        driver.Start();
        uint64_t now = 1000;
        int64_t restartedAt = -1;
        for (const char* e = c.order; *e; ++e) {
            if (*e == 'o') mail.Show(wide);
            if (*e == 'r') {
                settings.columns = 16;
                mail.Restart(settings);
            }
            if (*e == 'n') mail.Show(narrow);
            if (*e != 't') continue;
            if (mail.Take()) {  // the session of the new settings starts the module again
                driver.Stop();
                driver.Start();
                restartedAt = port.Now();
            }
            now += 125;
            port.Advance(125 * chip::kMs);
            if (mail.Latest()) driver.Show(*mail.Latest(), now);
        }
        ASSERT_GE(restartedAt, 0);
        EXPECT_EQ(std::vector<uint8_t>(narrow.rows[0].begin(), narrow.rows[0].end()), model.Line(0, 16));
        for (uint8_t address : {0x10, 0x11, 0x12, 0x13, 0x50, 0x51, 0x52, 0x53}) {
            EXPECT_EQ(' ', model.Ddram(address)) << "cell " << int(address);
            EXPECT_LE(model.LastWritten(address), restartedAt) << "cell " << int(address) << " written after the restart";
        }
    }
}

}  // namespace
