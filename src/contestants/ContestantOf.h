#pragma once

#include "contestants/ContestantBase.h"

namespace game {

// The reports a contestant makes to its level manager, the same for both
// twins: entering and leaving its playerList, failing, escaping, leaving the
// race, correct and wrong kills and the count text. `Self` is the twin and
// `Manager` the level manager it reports to; the twin says only which
// manager that is. Without a manager every report is skipped.
//
// Member definitions live in ContestantOf.cpp, which instantiates the
// template for each twin.
template <class Self, class Manager>
class ContestantOf : public ContestantBase {
protected:
    virtual Manager* LevelManager() const = 0;

    void JoinRace() override;
    void LeaveRace() override;
    void ReportFailed(bool again) override;
    void ReportEscaped() override;
    void ReportLeft() override;
    void ReportCorrectKill() override;
    void ReportWrongKill() override;
    void ReportCountChanged() override;
};

}  // namespace game
