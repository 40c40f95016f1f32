/*
 * Walks through the question rows of a GenerationState one screen at a time. start() opens with an
 * identification or the first question, ok() stores the chosen answer and steps on, and passing
 * the last row finishes the run. Row position and lcount live in the shared state, so start()
 * continues from them and resets only its own number and text.
 */
#include "generation/Interview.h"

#include "generation/ExportFile.h"
#include "generation/GenerationState.h"
#include "store/Store.h"
#include "store/UserInfo.h"

using namespace Qt::StringLiterals;

namespace {

bool isMissing(const NullableText& value)
{
    // The store keeps no empty text; an empty value read from elsewhere counts as Null.
    return !value || value->isEmpty();
}

} // namespace

QString identificationMessage(const QString& identification)
{
    return u"Beginning questions for record identified as: "_s + identification;
}

Interview::Interview(GenerationState& cfrm) : m_state(cfrm) {}

bool Interview::atEnd() const
{
    return m_state.rsRow < 0 || m_state.rsRow >= m_state.rs.size();
}

void Interview::start(Store& store)
{
    m_questionNumber = 0;
    m_text.clear();

    // From -2 both paths raise lcount to -1, so the first question gets 0; any other value skips
    // the identification.
    if (m_state.lcount == -2) {
        if (const std::optional<QString> identifier = recordIdentifierTemplate(store)) {
            const std::optional<QStringList> lines = readExportLines(m_state.tempFilename);
            const QString firstLine = lines && !lines->isEmpty() ? lines->constFirst() : QString();
            m_text = identificationMessage(identifyRecord(firstLine, *identifier));
            m_screen = Screen::Identification;
            ++m_state.lcount;
            // Steps to the first question's row now, because ok() leaves the row alone when it
            // dismisses the identification.
            ++m_state.rsRow;
            return;
        }
        ++m_state.lcount;
    }

    ++m_state.rsRow; // past the opening row
    if (atEnd())
        m_screen = Screen::Finished;
    else
        showQuestion();
}

void Interview::showQuestion()
{
    ++m_questionNumber;
    ++m_state.lcount;
    m_screen = Screen::Question;
    const ContractTypeRow& row = m_state.rs.at(m_state.rsRow);
    // A row lacking its question or first answer cancels the whole interview, with both counters
    // already raised.
    if (isMissing(row.fquests) || isMissing(row.fansw[0])) {
        cancel();
        return;
    }
    m_text = *row.fquests;
}

NullableText Interview::answer(int k) const
{
    if (m_screen != Screen::Question || k < 1 || k > maxAnswers || atEnd())
        return std::nullopt;
    const NullableText& caption = m_state.rs.at(m_state.rsRow).fansw[k - 1];
    return isMissing(caption) ? std::nullopt : caption;
}

void Interview::ok(int selected)
{
    if (m_screen == Screen::Question) {
        // Choosing an answer without a caption changes nothing; the question stays up.
        if (!answer(selected))
            return;
        m_state.setResponse(qint16(selected));
        ++m_state.rsRow;
    } else if (m_screen != Screen::Identification) {
        return;
    }
    if (atEnd())
        m_screen = Screen::Finished;
    else
        showQuestion();
}

void Interview::cancel()
{
    if (m_screen != Screen::Finished)
        m_screen = Screen::Cancelled;
}
