/*
 * Lays out a contract from an editor's current texts and paints its pages beside that editor. A
 * change starts the pause timer, whose timeout runs refreshNow(); that builds a request from the
 * source callback, the chosen record and the picked answers and hands it to the runner. The
 * runner's result comes back through showLaidOut(), which keeps it in m_preview for the page
 * widget to paint and to look up clicks and tooltips in. The layout works in twips and the widget
 * in pixels, so painting, clicks and scrolling all convert by the ratio of page widths. attach()
 * must come before setShown(), which sizes the window from the client size stored there.
 */
#include "authoring/PreviewPane.h"

#include "authoring/PreviewRunner.h"
#include "common/ContractPage.h"
#include "common/TwipsLayout.h"
#include "generation/ContractText.h"
#include "generation/ExportFile.h"
#include "generation/PainterSurface.h"
#include "store/OfficeProfileTable.h"
#include "store/Settings.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QGridLayout>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QToolTip>

#include <algorithm>
#include <cmath>

using namespace Qt::StringLiterals;

namespace {

const QString previewSection = u"Editors"_s;
const QString previewShownValue = u"Preview"_s;

// The pane's width beside the editor, in twips.
constexpr int paneWidth = 7200;
// Space around and between the pages, in pixels.
constexpr int pageGap = 8;
// The most records the record box lists.
constexpr int mostRecordsListed = 1000;

const QColor editedTint(255, 234, 140);
const QColor faultTint(255, 160, 160);
const QColor sampleFieldColour(0, 90, 200);

// The page surface of the preview: the contract window's drawing, with the marks of the page
// under the text and, for the sample record, its fields in their own colour.
class PreviewSurface final : public PainterSurface {
public:
    // The marks are those of one page, since the surface has no page number to tell them apart by.
    PreviewSurface(const QSizeF& size, QList<PreviewMark> marks, bool sampleRecord)
        : PainterSurface(Kind::Window, size), m_marks(std::move(marks)), m_sample(sampleRecord)
    {
    }

protected:
    // The base class clears first, so its own drawing cannot cover the tints. Text drawn after
    // this call lies on top of them. Without a painter there is nothing to tint.
    void clear() override
    {
        PainterSurface::clear();
        if (!painter())
            return;
        for (const PreviewMark& mark : std::as_const(m_marks)) {
            painter()->fillRect(mark.area,
                                mark.kind == PreviewMark::Kind::Edited ? editedTint : faultTint);
        }
    }

    // Text of a real record, or without a field, goes to the base class whole and in the colour
    // already set. Otherwise it is cut at the fields: "Dear <<F1>>," becomes 0 to 5 in black, 5 to
    // 11 in the field colour and 11 to 12 in black.
    void drawText(double x, double y, const QString& text) override
    {
        static const QRegularExpression field(u"<<F\\d{1,2}>>"_s);
        if (!m_sample || !text.contains(u"<<F"_s)) {
            PainterSurface::drawText(x, y, text);
            return;
        }
        // The sample record's fields are their own placeholders: each drawn in its colour.
        qsizetype from = 0;
        // Each part starts at x plus the width of all the text before it, measured afresh from the
        // beginning, so the parts line up as in the undivided text and no rounding adds up. An
        // empty part, as when the text begins with a field or two fields touch, draws nothing.
        const auto drawPart = [&](qsizetype start, qsizetype end, const QColor& colour) {
            if (end <= start)
                return;
            setTextColour(colour);
            PainterSurface::drawText(x + textWidth(text.first(start)), y,
                                     text.sliced(start, end - start));
        };
        QRegularExpressionMatchIterator matches = field.globalMatch(text);
        while (matches.hasNext()) {
            const QRegularExpressionMatch match = matches.next();
            drawPart(from, match.capturedStart(), Qt::black);
            drawPart(match.capturedStart(), match.capturedEnd(), sampleFieldColour);
            from = match.capturedEnd();
        }
        drawPart(from, text.size(), Qt::black);
        // The field colour must not carry over into whatever is drawn next on this surface.
        setTextColour(Qt::black);
    }

private:
    QList<PreviewMark> m_marks;
    bool m_sample;
};

} // namespace

// The pages of the preview, one below the other, scaled to the pane's width.
class PreviewPages final : public QWidget {
public:
    // The widget gets its parent only when the scroll area takes it over; until then pagePixels()
    // falls back to a fixed width.
    explicit PreviewPages(PreviewPane& pane) : m_pane(pane)
    {
        setObjectName(u"previewPages"_s);
        setMouseTracking(true);
    }

    void showPreview()
    {
        // Cleared before the repaint is asked for, so that the next paint with a preview reports
        // previewShown() once.
        m_painted = false;
        updateSize();
        update();
    }

    // Room for one page is kept even without a preview. Two pages 600 pixels high give 8 + 2 *
    // (600 + 8) = 1224. The height follows from the parent's width and not from this widget's own
    // height, so the resize that this call causes arrives at the same value.
    void updateSize()
    {
        const ContractPreview* preview = m_pane.preview();
        const int pages = preview ? std::max(preview->pageCount(), 1) : 1;
        setFixedHeight(pageGap + pages * (pagePixels().height() + pageGap));
    }

    // Where page `page` stands in the widget.
    QRect pageRect(int page) const
    {
        const QSize size = pagePixels();
        // With pages 600 pixels high, page 0 starts at 8 and page 1 at 8 + 608 = 616.
        return {pageGap, pageGap + page * (size.height() + pageGap), size.width(), size.height()};
    }

    // A point of the widget as a page and a point on it in twips; page -1 when between pages.
    std::pair<int, QPointF> pagePoint(const QPoint& point) const
    {
        const ContractPreview* preview = m_pane.preview();
        if (!preview)
            return {-1, {}};
        for (int page = 0; page < preview->pageCount(); ++page) {
            const QRect rect = pageRect(page);
            if (rect.contains(point)) {
                // Twips per pixel: a page 12000 twips wide shown 400 pixels wide gives 30, so a
                // point 10 pixels in is 300 twips in. One factor serves both directions because
                // pagePixels() keeps the page's proportions.
                const double scale = preview->pageSize().width() / rect.width();
                return {page, QPointF(point - rect.topLeft()) * scale};
            }
        }
        return {-1, {}};
    }

    // The size of a page on screen: the page's width scaled to the pane.
    QSize pagePixels() const
    {
        // Taken from the pane and not from the preview, so that pages have a size before the first
        // layout arrives.
        const QSizeF twips = m_pane.m_pageSize;
        // At least 50 pixels, because a very narrow parent would otherwise give a zero or negative
        // width, and pagePoint() divides by it.
        const int width =
            std::max(parentWidget() ? parentWidget()->width() - 2 * pageGap : 100, 50);
        // A page 12240 by 15840 twips shown 384 pixels wide becomes 497 high. A page size without
        // width gives a square instead of a division by zero.
        const double height = twips.width() > 0 ? width * twips.height() / twips.width() : width;
        return {width, int(std::lround(height))};
    }

protected:
    void resizeEvent(QResizeEvent*) override { updateSize(); }

    void paintEvent(QPaintEvent* event) override
    {
        QPainter painter(this);
        painter.fillRect(event->rect(), palette().color(QPalette::Dark));
        ContractPreview* preview = m_pane.m_preview.get();
        if (!preview)
            return;
        const double ratio = devicePixelRatioF();
        for (int page = 0; page < preview->pageCount(); ++page) {
            const QRect target = pageRect(page);
            // Pages outside the area to repaint are skipped, so scrolling through a long contract
            // does not draw all of it.
            if (!target.intersects(event->rect()))
                continue;
            // Drawn at the pane's scale onto an image whose resolution makes the page fit.
            QImage image(target.size() * ratio, QImage::Format_ARGB32_Premultiplied);
            const double dotsPerTwip = image.width() / preview->pageSize().width();
            // Dots per inch divided by the 0.0254 metres of an inch. For example 600 dots across
            // 9000 twips are 96 to the inch, which makes 3780 to the metre. Fonts sized in points
            // follow this resolution, so text keeps its proportion to the page.
            const int dotsPerMetre = int(std::lround(dotsPerTwip * twipsPerInch / 0.0254));
            image.setDotsPerMeterX(dotsPerMetre);
            image.setDotsPerMeterY(dotsPerMetre);
            image.fill(Qt::white);
            {
                // This painter lives in a block of its own so that it has finished with the image
                // before the image is changed and drawn below.
                QPainter pagePainter(&image);
                pagePainter.setRenderHint(QPainter::Antialiasing);
                pagePainter.setRenderHint(QPainter::TextAntialiasing);
                QList<PreviewMark> marks;
                for (const PreviewMark& mark : preview->marks()) {
                    if (mark.page == page)
                        marks << mark;
                }
                PreviewSurface surface(preview->pageSize(), marks, preview->isSampleRecord());
                surface.setPainter(&pagePainter);
                preview->drawPage(page, surface);
            }
            // Set only after the page is drawn: set earlier, it would scale the page painter's
            // coordinates as well. Now an image of 600 by 750 dots at a ratio of 1.5 covers its
            // 400 by 500 target exactly.
            image.setDevicePixelRatio(ratio);
            painter.drawImage(target.topLeft(), image);
        }
        // Later repaints of the same preview, from scrolling or uncovering, do not report it
        // again. The flag is set before the signal goes out, so a slot that causes another paint
        // cannot set off a second one. With no preview the method has returned above and the flag
        // stays as it was.
        if (!m_painted) {
            m_painted = true;
            emit m_pane.previewShown();
        }
    }

    // A click in the gap between pages, or where lineAt() finds no line, does nothing.
    void mousePressEvent(QMouseEvent* event) override
    {
        const auto [page, point] = pagePoint(event->position().toPoint());
        const ContractPreview* preview = m_pane.preview();
        if (page < 0 || !preview)
            return;
        if (const std::optional<PreviewLine> line = preview->lineAt(page, point))
            emit m_pane.passageClicked(line->tag, line->row);
    }

    bool event(QEvent* event) override
    {
        // Handled here instead of through setToolTip(), since the text depends on the point under
        // the mouse. Where there is no finding, a tooltip left over from another spot is hidden.
        if (event->type() == QEvent::ToolTip) {
            auto* help = static_cast<QHelpEvent*>(event);
            const auto [page, point] = pagePoint(help->pos());
            const ContractPreview* preview = m_pane.preview();
            const QStringList notes =
                page >= 0 && preview ? preview->faultsAt(page, point) : QStringList();
            if (notes.isEmpty()) {
                QToolTip::hideText();
                event->ignore();
            } else {
                QToolTip::showText(help->globalPos(), notes.join(u'\n'), this);
            }
            return true;
        }
        return QWidget::event(event);
    }

private:
    PreviewPane& m_pane;
    bool m_painted = true;
};

PreviewPane::PreviewPane(Store& store, QWidget& window)
    : QWidget(&window), m_store(store), m_window(window)
{
    setObjectName(u"previewPane"_s);
    setAutoFillBackground(true);
    // Read before the page widget is made, which takes its proportions from it.
    m_pageSize = contractPageSizeInTwips(window);

    m_runner = new PreviewRunner(this);
    connect(m_runner, &PreviewRunner::laidOut, this, &PreviewPane::showLaidOut);
    m_pause = new QTimer(this);
    // Each start() begins the interval again, so a burst of edits leads to one refresh after the
    // last of them.
    m_pause->setSingleShot(true);
    m_pause->setTimerType(Qt::PreciseTimer);
    m_pause->setInterval(debounceMs);
    connect(m_pause, &QTimer::timeout, this, &PreviewPane::refreshNow);

    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 6, 6, 6);
    grid->addWidget(new QLabel(u"Record"_s, this), 0, 0);
    m_recordBox = new QComboBox(this);
    m_recordBox->setObjectName(u"cmbPreviewRecord"_s);
    m_recordBox->setToolTip(u"The client record the preview fills the fields from"_s);
    grid->addWidget(m_recordBox, 0, 1, 1, 2);
    grid->addWidget(new QLabel(u"Answer"_s, this), 1, 0);
    m_questionBox = new QComboBox(this);
    m_questionBox->setObjectName(u"cmbPreviewQuestion"_s);
    m_questionBox->setToolTip(u"The question whose answer the box beside it picks"_s);
    grid->addWidget(m_questionBox, 1, 1);
    m_answerBox = new QComboBox(this);
    m_answerBox->setObjectName(u"cmbPreviewAnswer"_s);
    m_answerBox->setToolTip(u"The answer the preview takes for that question"_s);
    grid->addWidget(m_answerBox, 1, 2);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(2, 2);
    m_status = new QLabel(this);
    m_status->setObjectName(u"lblPreviewStatus"_s);
    m_status->setWordWrap(true);
    grid->addWidget(m_status, 2, 0, 1, 3);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(u"previewScroll"_s);
    // The scroll area keeps the page widget as wide as its viewport, while updateSize() fixes the
    // height. Pages are scaled to that width, so there is nothing to scroll sideways.
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pages = new PreviewPages(*this);
    m_scroll->setWidget(m_pages);
    grid->addWidget(m_scroll, 3, 0, 1, 3);
    grid->setRowStretch(3, 1);

    // activated is sent when the user picks an entry, not when code fills a box or sets its index.
    // With currentIndexChanged, the filling done by refreshNow() would start further refreshes.
    connect(m_recordBox, &QComboBox::activated, this, &PreviewPane::refreshNow);
    // Choosing a question only lists its answers; the contract is laid out again once an answer is
    // picked.
    connect(m_questionBox, &QComboBox::activated, this,
            [this](int index) { showAnswersOf(m_questionBox->itemData(index).toInt()); });
    connect(m_answerBox, &QComboBox::activated, this, [this](int index) {
        pickAnswer(m_questionBox->currentData().toInt(), m_answerBox->itemData(index).toInt());
    });
    hide();
}

PreviewPane::~PreviewPane() = default;

void PreviewPane::attach(QSize clientTwips, QAbstractButton* button)
{
    m_clientTwips = clientTwips;
    m_button = button;
    m_toggle = new QAction(u"Preview"_s, &m_window);
    m_toggle->setObjectName(u"actPreview"_s);
    m_toggle->setShortcut(QKeySequence(Qt::Key_F8));
    m_toggle->setShortcutContext(Qt::WindowShortcut);
    // The action belongs to the window and not to the pane, because shortcuts of a hidden widget
    // do not fire and F8 has to bring the pane back.
    m_window.addAction(m_toggle);
    connect(m_toggle, &QAction::triggered, this, [this] { setShown(!m_shown); });
    if (m_button) {
        m_button->setCheckable(true);
        m_button->setToolTip(u"Shows or hides the contract as it reads with these texts (F8)"_s);
        // clicked and not toggled: setShown() calls setChecked(), which sends toggled and would
        // lead back here.
        connect(m_button, &QAbstractButton::clicked, this, [this](bool on) { setShown(on); });
    }
    const bool shown = shownSetting();
    m_shown = !shown;
    setShown(shown, false);
}

bool PreviewPane::shownSetting()
{
    // Any stored text other than "1" counts as hidden.
    return readSetting(previewSection, previewShownValue) == u"1"_s;
}

void PreviewPane::setShown(bool shown, bool remember)
{
    const bool changed = shown != m_shown;
    m_shown = shown;
    if (m_button)
        m_button->setChecked(shown);
    const TwipsLayout twips(m_window);
    // With a client area 9000 twips wide, the window becomes 16200 wide when shown, the pane
    // taking 9000 to 16200, and goes back to 9000 when hidden.
    const int width = m_clientTwips.width() + (shown ? paneWidth : 0);
    twips.fixWindowSize(width, m_clientTwips.height());
    // Hidden, it keeps within the window like every other control.
    twips.place(this, {shown ? m_clientTwips.width() : 0, 0,
                       shown ? paneWidth : m_clientTwips.width(), m_clientTwips.height()});
    setVisible(shown);
    // The stored value is compared too, as another editor may already have written the same
    // choice.
    if (remember && changed && shownSetting() != shown) {
        // Remembered for the next editor; a settings file that cannot be written only forgets.
        static_cast<void>(writeSetting(previewSection, previewShownValue, shown ? u"1"_s : u"0"_s));
    }
    if (shown) {
        // Before the refresh, which puts the profile and the chosen record into its request.
        loadRecords();
        refreshNow();
    } else {
        m_pause->stop();
    }
}

void PreviewPane::loadRecords()
{
    if (m_recordsLoaded)
        return;
    // Set before reading, so a failed read is not tried again while this pane lives. A profile
    // that cannot be read or is missing becomes a blank one, and an export file that does not open
    // leaves no records.
    m_recordsLoaded = true;
    if (const Result<std::optional<OfficeProfileRow>> profile = readOfficeProfileRow(m_store);
        profile && *profile)
        m_profile = **profile;
    else
        m_profile = blankUserInfo();
    ExportFileError error;
    if (const std::optional<QStringList> lines = openExportFile(m_store, &error)) {
        for (const QString& line : *lines) {
            if (isRecordLine(line))
                m_recordLines << line;
        }
    }
    m_recordBox->clear();
    if (m_recordLines.isEmpty()) {
        m_recordBox->addItem(u"Sample record: each field shows as its placeholder"_s);
        m_recordBox->setEnabled(false);
        return;
    }
    const QString identifier = textOrEmpty(m_profile.identifier);
    // Entries go in from the first record without gaps, so an entry's index is also its index in
    // m_recordLines; chosenRecord() relies on that. Records beyond the limit cannot be chosen.
    for (qsizetype i = 0; i < std::min<qsizetype>(m_recordLines.size(), mostRecordsListed); ++i) {
        QString name = identifyRecord(m_recordLines.at(i), identifier).trimmed();
        if (name.isEmpty())
            name = u"Record %1"_s.arg(i + 1);
        m_recordBox->addItem(name, int(i));
    }
}

// No value means the sample record. A box without a selection has index -1, which counts as the
// first record.
std::optional<QString> PreviewPane::chosenRecord() const
{
    if (m_recordLines.isEmpty())
        return std::nullopt;
    const int index = std::max(m_recordBox->currentIndex(), 0);
    return m_recordLines.value(index, m_recordLines.constFirst());
}

void PreviewPane::textsChanged()
{
    // A hidden pane ignores edits, since setShown() refreshes when it is shown again.
    if (m_shown)
        m_pause->start();
}

void PreviewPane::refreshNow()
{
    // This refresh already takes the latest texts, so a pause still running would only repeat it.
    m_pause->stop();
    if (!m_shown || !m_source)
        return;
    const std::optional<PreviewSource> source = m_source();
    if (!source || source->type.isEmpty()) {
        // Without a preview the page widget paints its background alone and previewShown() is not
        // sent.
        m_preview.reset();
        m_status->setText(u"No contract type to preview."_s);
        m_pages->showPreview();
        return;
    }
    m_type = source->type;
    PreviewRequest request;
    request.rows = source->rows;
    request.profile = m_profile;
    request.recordLine = chosenRecord();
    // m_picks.value() gives an empty set for a type without picks and adds no entry for it.
    request.answers = previewAnswers(source->rows, m_picks.value(m_type), source->onShow);
    request.pageSize = m_pageSize;
    request.today = m_today;
    request.edited = source->edited;
    // Must come before the request is moved to the runner, as the rows and answers are read from
    // it.
    fillAnswerBar(request.rows, request.answers);
    m_runner->request(std::move(request));
}

bool PreviewPane::isSettled() const
{
    return !m_pause->isActive() && !m_runner->isBusy();
}

void PreviewPane::pickAnswer(int row, int answer)
{
    // Also turns away the 0 that toInt() gives for an entry without data.
    if (answer < 1 || answer > maxAnswers)
        return;
    // Kept by type, so a pick for row 2 of one contract type does not affect row 2 of another.
    // m_type is the type of the last refresh.
    m_picks[m_type][row] = answer;
    refreshNow();
}

void PreviewPane::fillAnswerBar(const QList<ContractTypeRow>& rows, const QList<Answer>& answers)
{
    // Kept because the user may switch questions later without a new request, and showAnswersOf()
    // then reads these.
    m_rows = rows;
    m_answers = answers;
    const std::span<const ContractTypeRow> questions = questionRows(rows);
    QStringList texts;
    for (std::size_t i = 0; i < questions.size(); ++i)
        texts << u"%1. %2"_s.arg(i + 1).arg(textOrEmpty(questions[i].fquests));
    QStringList listed;
    for (int i = 0; i < m_questionBox->count(); ++i)
        listed << m_questionBox->itemText(i);
    const int current = std::max(m_questionBox->currentIndex(), 0);
    // The list is rebuilt only if a question's text or their number changed, so the box is left
    // alone while answers are edited. The selection stays at its position as far as it exists:
    // index 4 becomes 2 when three questions are left, and -1 when there are none.
    if (listed != texts) {
        m_questionBox->clear();
        for (qsizetype i = 0; i < texts.size(); ++i)
            m_questionBox->addItem(texts.at(i), int(i));
        m_questionBox->setCurrentIndex(std::min(current, int(texts.size()) - 1));
    }
    m_questionBox->setEnabled(!texts.isEmpty());
    showAnswersOf(m_questionBox->currentData().toInt());
}

// Answers count from 1 and the row's arrays from 0. A row outside the questions, as row 0 is when
// there are none, leaves the box empty and disabled.
void PreviewPane::showAnswersOf(int row)
{
    m_answerBox->clear();
    const std::span<const ContractTypeRow> questions = questionRows(m_rows);
    if (row < 0 || std::size_t(row) >= questions.size()) {
        m_answerBox->setEnabled(false);
        return;
    }
    const ContractTypeRow& question = questions[std::size_t(row)];
    const int inUse = chosenAnswer(m_answers, row);
    for (int answer = 1; answer <= maxAnswers; ++answer) {
        const QString caption = textOrEmpty(question.fansw[std::size_t(answer - 1)]).trimmed();
        // An answer with neither caption nor text is left out, unless it is the one in use: the
        // box must be able to show what the preview takes. With answers 1 and 3 filled and 2 in
        // use, all three are listed.
        if (caption.isEmpty() && textOrEmpty(question.ftext[std::size_t(answer - 1)]).isEmpty() &&
            answer != inUse)
            continue;
        m_answerBox->addItem(u"%1. %2"_s.arg(answer).arg(caption), answer);
        if (answer == inUse)
            m_answerBox->setCurrentIndex(m_answerBox->count() - 1);
    }
    m_answerBox->setEnabled(m_answerBox->count() > 0);
}

void PreviewPane::showLaidOut(std::shared_ptr<ContractPreview> preview)
{
    // Worked out before m_edited takes the new passage, or the two would always be equal.
    const bool editedMoved = !m_preview || preview->request().edited != m_edited;
    m_preview = std::move(preview);
    m_edited = m_preview->request().edited;
    QStringList status;
    if (!m_preview->failure().isEmpty())
        status << m_preview->failure();
    if (m_preview->isSampleRecord())
        status << u"No export file: each field shows as its placeholder."_s;
    m_status->setText(status.join(u' '));
    m_status->setVisible(!status.isEmpty());
    m_pages->showPreview();
    // The text being edited stays in view: its first line, with some lines above it.
    if (const std::optional<PreviewMark> mark = m_preview->firstEditedMark()) {
        const QRect page = m_pages->pageRect(mark->page);
        // Pixels per twip, the inverse of the factor in pagePoint(): at 400 pixels for 12000
        // twips, a mark 3000 twips down the page stands 100 pixels below its top.
        const double scale = page.width() / m_preview->pageSize().width();
        const int top = page.top() + int(mark->area.top() * scale);
        const int bottom = page.top() + int(mark->area.bottom() * scale);
        QScrollBar* bar = m_scroll->verticalScrollBar();
        const int viewHeight = m_scroll->viewport()->height();
        // While the same passage is edited and its mark is fully in view, the scroll position
        // stays as the user left it. Otherwise a quarter of the view is left above the mark: a top
        // of 900 in a view 400 high scrolls to 800.
        if (editedMoved || top < bar->value() || bottom > bar->value() + viewHeight)
            bar->setValue(std::max(top - viewHeight / 4, 0));
    }
}
