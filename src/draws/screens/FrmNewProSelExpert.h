#pragma once
// frmNewProSelExpert: draws experts for the project screen that opened it
// (NavState::NewProDraw or ProListModifyDraw) by hand, at random,
// or by a rolling display the operator stops. Confirmed experts are logged
// as drawn and merged into the caller's drawn-expert list.

#include "lists/PagedList.h"
#include "shell/Controls.h"
#include "draws/rules/DrawRules.h"
#include "draws/rules/DrawCandidates.h"
#include "shell/Screen.h"

#include <QTimer>

namespace draws {

class FrmNewProSelExpert : public shell::Screen {
    Q_OBJECT
public:
    enum DrawType { Manual = 0, Random = 1, Roll = 2 };

    explicit FrmNewProSelExpert(shell::Session& session, QWidget* parent = nullptr);

    bool rolling() const { return m_rolling; }
    QTimer* timer() const { return m_timer; }
    lists::PagedList* candidates() const { return m_list; }
    // The draw on screen (open until confirmed or discarded).
    const rules::draws::PendingDraw& pending() const { return m_pending; }

    void closing() override;

protected:
    void load() override;
    void activate() override;

private:
    void typeChosen(int type);
    void clearInputs();
    rules::draws::DrawConditions conditions() const;
    void search();
    void startRoll();
    void stopRoll();
    void endRoll();
    void tick();
    void confirm();
    void back();
    // Records the draw on screen as left, for `reason`, when it was not confirmed.
    void discardPending(const QString& reason);
    // Records the commitment of the prepared draw, shows it and takes the
    // witness's value; false when the draw does not go on.
    bool commitAndWitness();
    void printCommitment();
    void showCommitment();
    rules::draws::DrawRequest request(qint64 wanted, qint64 alternates) const;
    QStringList seatedIds() const;
    void showPool();
    void showCandidates(std::vector<qsizetype> rows, const data::CachedTable& experts);
    void showCandidates(std::vector<qsizetype> rows) { showCandidates(std::move(rows), store().expertMsg); }

    std::array<QLabel*, 12> m_labDis{};
    QLineEdit* m_txtName = nullptr;
    QComboBox* m_comEType = nullptr;
    QComboBox* m_comPType = nullptr;
    QComboBox* m_comIndustry = nullptr;
    QComboBox* m_comProvince = nullptr;
    QComboBox* m_comLin = nullptr;
    QComboBox* m_comStar = nullptr;
    QComboBox* m_comType = nullptr;
    QLineEdit* m_txtNum = nullptr;
    QLineEdit* m_txtAlt = nullptr; // alternates of a random draw
    QLineEdit* m_txtDays = nullptr; // recent-draw avoidance, days
    QLabel* m_labPool = nullptr; // the pool and what each avoidance rule excluded
    QLabel* m_labAlternateList = nullptr;
    QLabel* m_labCommitment = nullptr; // the commitment, the witness's value and the record of the draw
    QLabel* m_labExpertID = nullptr;
    QPushButton* m_cmdSearch = nullptr;
    QPushButton* m_cmdClear = nullptr;
    QPushButton* m_cmdOK = nullptr;
    QPushButton* m_cmdBack = nullptr;
    QTimer* m_timer = nullptr;
    lists::PagedList* m_list = nullptr;

    int m_drawType = Manual;
    bool m_rolling = false;
    // Register rows behind the list on screen.
    std::shared_ptr<const std::vector<qsizetype>> m_shown;
    rules::draws::PendingDraw m_pending;
};

} // namespace draws
