// Message timers: a window timer of the form window under the timer's ID while it is enabled.
#include "ui/win32/controls/part.h"

namespace ui::win32 {

namespace {

class TimerPart : public TypedPart<Timer> {
public:
    using TypedPart::TypedPart;

    void Create() override {
        if (model_.Enabled()) SetTimer(site_.FormHwnd(), Id(), static_cast<UINT>(model_.Interval()), nullptr);
    }
    void Destroy() override { KillTimer(site_.FormHwnd(), Id()); }

    void Mirror(Prop prop) override {
        if (prop != Prop::Timer) return;
        if (model_.Enabled())
            SetTimer(site_.FormHwnd(), Id(), static_cast<UINT>(model_.Interval()), nullptr);
        else
            KillTimer(site_.FormHwnd(), Id());
    }

    void Tick() override { site_.Model().TimerTick(model_); }

private:
    UINT_PTR Id() const { return static_cast<UINT_PTR>(site_.IdOf(control_)); }
};

}  // namespace

template <>
std::unique_ptr<ControlPart> MakePart<Kind::Timer>(PartSite& s, Control& c) { return Made<TimerPart>(s, c); }

}  // namespace ui::win32
