#pragma once

#include "authoring/ContractPreview.h"

#include <QDate>
#include <QHash>
#include <QSizeF>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

class PreviewPages;
class PreviewRunner;
class QAbstractButton;
class QAction;
class QComboBox;
class QLabel;
class QScrollArea;
class QTimer;
class Store;

// What an editor gives its preview: the contract type's rows with the texts as they stand in its
// boxes, the text being edited, and the question on show with the answer it takes.
struct PreviewSource {
    QString type;
    QList<ContractTypeRow> rows;
    std::optional<PreviewPassage> edited;
    // The question on show (question row from 0) and the answer being edited (1 to 7).
    std::optional<std::pair<int, int>> onShow;
};

// The editors' preview pane: the contract as the contract window lays it out, for one record of
// the export file (the sample record without one) and one answer per question, as the editor's
// texts stand, saved or not. The record box chooses the record, the answer bar the answer of
// each question. The text being edited is marked with a tint and kept in view, a faulty
// placeholder is marked red with the finding as its tooltip, and a click on a line tells the
// editor which text it belongs to.
//
// The pane reads the office profile and the export file once and never writes anything. The
// layout runs on a thread of its own: edits are gathered for a short pause (debounceMs) before the
// editor's texts are taken, and a newer request supersedes an older one.
class PreviewPane : public QWidget {
    Q_OBJECT

public:
    // The pause after the last edit before the preview is laid out again.
    static constexpr int debounceMs = 10;

    PreviewPane(Store& store, QWidget& window);
    ~PreviewPane() override;

    // Where the pane stands: to the right of the editor's client area of `clientTwips`, which the
    // window widens by the pane while it is shown. `button` shows and hides it, as does F8.
    void attach(QSize clientTwips, QAbstractButton* button);
    // Shows or hides the pane and widens or narrows the window; the choice is remembered for the
    // user's next editor unless `remember` is false.
    void setShown(bool shown, bool remember = true);
    bool isShown() const { return m_shown; }

    void setToday(QDate today) { m_today = today; }
    void setSource(std::function<std::optional<PreviewSource>()> source)
    {
        m_source = std::move(source);
    }

    // The editor's texts or the box being edited changed: laid out again after the pause.
    void textsChanged();
    // Lays out again at once.
    void refreshNow();

    // The answer bar: the answer picked for question row `row` (from 0), kept for the type on show
    // while the editor is open.
    void pickAnswer(int row, int answer);

    // The preview on show; null before the first one.
    const ContractPreview* preview() const { return m_preview.get(); }
    // Whether the preview on show is that of the latest texts: no pause or layout pending.
    bool isSettled() const;

    // Whether editors show the preview, as the user left it.
    static bool shownSetting();

signals:
    // A new preview has been drawn.
    void previewShown();
    // The user clicked a line of the preview: piece `tag` of question row `row`.
    void passageClicked(PieceTag tag, int row);

private:
    friend class PreviewPages;

    void loadRecords();
    void showLaidOut(std::shared_ptr<ContractPreview> preview);
    void fillAnswerBar(const QList<ContractTypeRow>& rows, const QList<Answer>& answers);
    void showAnswersOf(int row);
    std::optional<QString> chosenRecord() const;

    Store& m_store;
    QWidget& m_window;
    QSize m_clientTwips;
    QAbstractButton* m_button = nullptr;
    QAction* m_toggle = nullptr;
    bool m_shown = false;

    std::function<std::optional<PreviewSource>()> m_source;
    QDate m_today = QDate::currentDate();
    QSizeF m_pageSize;
    OfficeProfileRow m_profile;
    QStringList m_recordLines; // the export file's records; empty: the sample record
    bool m_recordsLoaded = false;
    QString m_type;
    QHash<QString, QHash<int, int>> m_picks; // type -> question row -> answer
    QList<ContractTypeRow> m_rows;           // of the last request, for the answer bar
    QList<Answer> m_answers;
    std::optional<PreviewPassage> m_edited; // of the last preview shown

    PreviewRunner* m_runner = nullptr;
    QTimer* m_pause = nullptr;
    std::shared_ptr<ContractPreview> m_preview;

    QComboBox* m_recordBox = nullptr;
    QComboBox* m_questionBox = nullptr;
    QComboBox* m_answerBox = nullptr;
    QLabel* m_status = nullptr;
    QScrollArea* m_scroll = nullptr;
    PreviewPages* m_pages = nullptr;
    bool m_filling = false;
};
