// What the demonstration window adds to its model (whose ticks have their own tests): the
// power switch and the display cover, the keys and switches, the reference entry, the
// pictures and the timers, and a model that outlives the window.

#include "DriveSize.h"
#include "KeypadKey.h"
#include "Knob.h"
#include "Led.h"
#include "SevenSegmentDisplay.h"
#include "Sim.h"
#include "SimPictures.h"
#include "VarDrive.h"
#include "WidgetInput.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTimer>
#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace {

// 01-02 = 60 Hz, 01-08 = 0 Hz; other parameters not found.
SimParameterSource Basic()
{
    const std::map<std::pair<char, int>, double> values = {{{'B', 2}, 60}, {{'B', 8}, 0}};
    return [values](QChar menu, QChar sub, int number) -> std::optional<double> {
        const auto it = values.find({char(menu.unicode()), number});
        if (sub != QLatin1Char('1') || it == values.end())
            return std::nullopt;
        return it->second;
    };
}

class SimFormTest : public ::testing::Test {
protected:
    void SetUp() override { InitializeDriveModel(); }
    void TearDown() override
    {
        form.reset();
        FreeDriveTables();
    }
    // The window shown; its timers are stopped so that the test makes the ticks.
    TSimForm &Show(SimParameterSource parameters = Basic())
    {
        if (!form)
            form = std::make_unique<TSimForm>(nullptr, std::move(parameters));
        form->show();
        // Stopped before any event is handled: on a busy machine a tick is due by then, and
        // the model would move on before the test's first.
        EXPECT_TRUE(form->TickTimer->isActive());
        EXPECT_TRUE(form->OperatorLedTimer->isActive());
        form->TickTimer->stop();
        form->OperatorLedTimer->stop();
        QApplication::processEvents();
        return *form;
    }
    void Ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            form->tick10ms();
    }
    void PowerOn()
    {
        ClickWidget(form->MainPower);
        Ticks(2);
    }

    std::unique_ptr<TSimForm> form;
};

TEST_F(SimFormTest, ThePowerSwitchUncoversTheKeypadDisplay)
{
    Show();
    Ticks(1);
    EXPECT_TRUE(form->DisplayOff->isVisible());
    EXPECT_EQ(form->FOutSeg->content(), TSevenSegmentDisplay::Content::Blank);
    form->KPPOT->setValue(5);
    PowerOn();
    EXPECT_TRUE(form->MainPower->isChecked());
    EXPECT_TRUE(form->model().controls().mainPower);
    EXPECT_FALSE(form->DisplayOff->isVisible());
    EXPECT_EQ(form->FOutSeg->shownText().trimmed(), "30.00");
    ClickWidget(form->MainPower);
    Ticks(1);
    form->OperatorLedTimerTimer();
    EXPECT_TRUE(form->DisplayOff->isVisible());
    EXPECT_FALSE(form->STOPLED->isOn());
}

TEST_F(SimFormTest, RunRampsTheMotorAndTheDisplaysFollow)
{
    Show();
    form->KPPOT->setValue(5);
    PowerOn();
    form->OperatorLedTimerTimer();
    EXPECT_TRUE(form->STOPLED->isOn());
    EXPECT_FALSE(form->RUNLED->isOn());
    EXPECT_TRUE(form->FWDLED->isOn());
    ClickWidget(form->RunKey);
    Ticks(40);
    form->OperatorLedTimerTimer();
    EXPECT_DOUBLE_EQ(form->FOUTDisplay->value(), 30);
    EXPECT_DOUBLE_EQ(form->RPM->value(), 900);
    EXPECT_DOUBLE_EQ(form->VOutDisplay->value(), 115);
    EXPECT_DOUBLE_EQ(form->IOutDisplay->value(), 4);
    EXPECT_TRUE(form->RUNLED->isOn());
    EXPECT_FALSE(form->STOPLED->isOn());
    // The fan turns with the motor.
    EXPECT_TRUE(form->MOTOR->turning());
    EXPECT_TRUE(form->FanTimer->isActive());
    EXPECT_EQ(form->FanTimer->interval(), 50);
    const double angle = form->MOTOR->fanAngle();
    form->FanTimerTimer();
    EXPECT_NE(form->MOTOR->fanAngle(), angle);
    // More load, more current.
    form->MotorCurrent->setValue(100);
    Ticks(1);
    EXPECT_DOUBLE_EQ(form->IOutDisplay->value(), 10);

    // FWD/REV while running: the keypad's REV lamp, and the motor turns the other way.
    ClickWidget(form->FwdRev);
    Ticks(1);
    EXPECT_TRUE(form->REVLED->isOn());
    Ticks(100);
    EXPECT_DOUBLE_EQ(form->FOUTDisplay->value(), -30);

    // STOP: both lamps blink while the motor ramps down, then STOP stays lit.
    ClickWidget(form->StopKey);
    Ticks(1);
    form->OperatorLedTimerTimer();
    const bool run = form->RUNLED->isOn(), stop = form->STOPLED->isOn();
    form->OperatorLedTimerTimer();
    EXPECT_NE(form->RUNLED->isOn(), run);
    EXPECT_NE(form->STOPLED->isOn(), stop);
    Ticks(40);
    form->OperatorLedTimerTimer();
    EXPECT_EQ(form->FOUTDisplay->value(), 0);
    EXPECT_TRUE(form->STOPLED->isOn());
    EXPECT_FALSE(form->MOTOR->turning());
    EXPECT_FALSE(form->FanTimer->isActive());
}

TEST_F(SimFormTest, TheStopKeySwitchesTheTerminalSwitchesOff)
{
    Show();
    form->KPPOT->setValue(5);
    form->SelectionS02->setChecked(true);
    PowerOn();
    EXPECT_TRUE(form->Wire2Active->isOn());
    ClickWidget(form->S1);
    Ticks(1);
    EXPECT_TRUE(form->model().state().runForward);
    ClickWidget(form->StopKey);
    EXPECT_FALSE(form->S1->isChecked());
    EXPECT_FALSE(form->S2->isChecked());
    Ticks(1);
    EXPECT_FALSE(form->model().state().running());

    // 3-wire: START and STOP buttons, S7 for the direction.
    form->SelectionS03->setChecked(true);
    ClickWidget(form->S7);
    ClickWidget(form->StartButton);
    EXPECT_TRUE(form->model().state().runReverse);
    ClickWidget(form->StopButton);
    EXPECT_FALSE(form->model().state().running());
}

TEST_F(SimFormTest, ATypedReferenceGoesToTheEditColumnOnly)
{
    Show(ProgramParameterSource());
    EXPECT_TRUE(form->teditRef->isEnabled());
    form->SelectionR02->setChecked(true);
    EXPECT_FALSE(form->teditRef->isEnabled());
    form->SelectionR01->setChecked(true);
    EXPECT_TRUE(form->teditRef->isEnabled());

    const int n = DependencyParameterMap[deiFrequencyCommand1];
    ASSERT_TRUE(IsValidParameterIndex(ParameterList, n));
    const Currency program = ParameterList[n]->Value_Index[ValueColumn];
    ProjectModified = false;
    form->teditRef->setText(QStringLiteral("12.5"));
    form->teditRefExit();
    EXPECT_EQ(ParameterList[n]->Value_Index[EditColumn], Currency::fromDouble(12.5));
    EXPECT_EQ(ParameterList[n]->Value_Index[ValueColumn], program);
    EXPECT_FALSE(ProjectModified);
    EXPECT_DOUBLE_EQ(form->model().state().reference, 12.5);
}

TEST_F(SimFormTest, TheModelOutlivesTheWindow)
{
    Show();
    form->KPPOT->setValue(5);
    PowerOn();
    ClickWidget(form->RunKey);
    Ticks(10);
    const double output = form->model().state().output;
    ASSERT_GT(output, 0);
    form->close();
    EXPECT_FALSE(form->TickTimer->isActive());
    EXPECT_FALSE(form->OperatorLedTimer->isActive());
    Show();
    EXPECT_EQ(form->model().state().output, output);
    EXPECT_TRUE(form->MainPower->isChecked());
    Ticks(1);
    EXPECT_GT(form->model().state().output, output);
}

} // namespace
