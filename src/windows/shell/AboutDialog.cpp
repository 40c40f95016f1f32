/*
 * Builds the About box from fixed labels, a picture drawn in code and one framed label for the
 * office profile. The constructor leaves that label empty; showUserInfo() fills it from the store
 * when the dialog is shown and again on each activation, so a changed profile appears without
 * reopening the dialog.
 */
#include "shell/AboutDialog.h"

#include "common/ProgramVersion.h"
#include "common/TwipsLayout.h"
#include "common/WindowPlacement.h"
#include "store/OfficeProfileTable.h"
#include "store/Store.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The product picture: a sheet of paper with lines of writing and a quill across it.
QPixmap productPicture(qreal devicePixelRatio)
{
    const int side = 64;
    // The pixmap is allocated in device pixels but painted in units of a 64 by 64 square: at a
    // ratio of 1.5 it holds 96 by 96 pixels. Setting the ratio before the painter starts is what
    // makes the coordinates below independent of the screen.
    QPixmap picture(QSize(side, side) * devicePixelRatio);
    picture.setDevicePixelRatio(devicePixelRatio);
    // A new pixmap has undefined contents, so it must be cleared before painting.
    picture.fill(Qt::transparent);

    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0x55, 0x55, 0x55), 1.5));
    painter.setBrush(QColor(0xfb, 0xf8, 0xee));
    painter.drawRect(QRectF(10, 6, 38, 52));
    painter.setPen(QPen(QColor(0x7a, 0x8c, 0xa8), 1.5));
    // y takes the values 16, 22, 28, 34, 40 and 46. The first four lines run to x = 43, the last
    // two stop at 32.
    for (int y = 16; y <= 48; y += 6)
        painter.drawLine(QPointF(15, y), QPointF(y < 40 ? 43 : 32, y));

    // Two curves, out from (26, 56) to the tip at (60, 4) and back, enclose the area that the
    // brush fills. The separate line below is the shaft.
    QPainterPath feather;
    feather.moveTo(26, 56);
    feather.cubicTo(30, 36, 44, 14, 60, 4);
    feather.cubicTo(56, 20, 44, 38, 26, 56);
    painter.setPen(QPen(QColor(0x2f, 0x4f, 0x7f), 1.2));
    painter.setBrush(QColor(0x9c, 0xb8, 0xdc));
    painter.drawPath(feather);
    painter.drawLine(QPointF(22, 62), QPointF(36, 44));
    return picture;
}

QLabel* addLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

} // namespace

AboutDialog::AboutDialog(Store& store, QWidget* parent)
    : QDialog(parent), m_store(store), m_userInfo(new QLabel(this))
{
    setObjectName(u"About"_s);
    setWindowTitle(u"About"_s);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    auto* picture = addLabel(this, u"Picture1"_s, QString());
    picture->setPixmap(productPicture(devicePixelRatioF()));
    picture->setAlignment(Qt::AlignTop | Qt::AlignHCenter);

    auto* product = addLabel(this, u"Label3"_s, u"Quillmere"_s);
    QFont productFont = product->font();
    // Scaled from the label's own font, so the heading follows the system setting: 9 points become
    // 14.4.
    productFont.setPointSizeF(productFont.pointSizeF() * 1.6);
    productFont.setBold(true);
    product->setFont(productFont);

    auto* version = addLabel(this, u"Label1"_s, u"Version #"_s);
    auto* versionNumber = addLabel(this, u"lblVersion"_s, programVersion);

    // The vendor and how to reach it.
    auto* vendor = addLabel(this, u"Label4"_s, u"Quillmere developers"_s);
    QFont vendorFont = vendor->font();
    vendorFont.setBold(true);
    vendor->setFont(vendorFont);
    auto* street = addLabel(this, u"Label6"_s, u"12 Harbour Lane"_s);
    auto* town = addLabel(this, u"Label7"_s, u"Eastbridge EB1 4QW"_s);
    auto* phone = addLabel(this, u"Label8"_s, u"Telephone: 0100 555 0142"_s);
    auto* mail = addLabel(this, u"Label9"_s, u"E-mail: support@quillmere.example"_s);
    auto* web = addLabel(this, u"Label10"_s, u"Web: www.quillmere.example"_s);

    auto* profileCaption = addLabel(this, u"Label5"_s, u"This copy is set up for:"_s);
    m_userInfo->setObjectName(u"lbluserinfo"_s);
    m_userInfo->setFrameShape(QFrame::Box);
    // Profile text is typed data. By default a label guesses the format and could take something
    // like <b> for markup; plain text shows it as typed.
    m_userInfo->setTextFormat(Qt::PlainText);
    m_userInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_userInfo->setMargin(6);
    // Reserves room for the four profile lines even while the label is empty. The 14 covers the
    // margin of 6 above and below and leaves 2 for the frame: a line spacing of 16 gives 78.
    m_userInfo->setMinimumHeight(m_userInfo->fontMetrics().lineSpacing() * 4 + 14);
    QFont userInfoFont = m_userInfo->font();
    userInfoFont.setBold(true);
    m_userInfo->setFont(userInfoFont);

    auto* warning = addLabel(
        this, u"Label2"_s,
        u"Warning: this program is protected by copyright law. Copying or distributing it, or "
        "any part of it, without the permission of the Quillmere developers is not allowed and "
        "may lead to civil and criminal penalties."_s);
    // Without wrapping, this long sentence would force the dialog to the width of a single line.
    warning->setWordWrap(true);
    QFont smallPrint = warning->font();
    smallPrint.setPointSizeF(smallPrint.pointSizeF() * 0.85);
    warning->setFont(smallPrint);

    auto* ok = new QPushButton(u"OK"_s, this);
    ok->setObjectName(u"Command1"_s);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* versionRow = new QHBoxLayout;
    versionRow->addWidget(version);
    versionRow->addWidget(versionNumber);
    versionRow->addStretch();

    auto* text = new QVBoxLayout;
    text->addWidget(product);
    text->addLayout(versionRow);
    text->addSpacing(8);
    for (QLabel* line : {vendor, street, town, phone, mail, web})
        text->addWidget(line);
    text->addSpacing(8);
    text->addWidget(profileCaption);
    text->addWidget(m_userInfo);

    auto* top = new QHBoxLayout;
    top->addWidget(picture);
    top->addSpacing(12);
    top->addLayout(text, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(warning, 1);
    bottom->addSpacing(12);
    bottom->addWidget(ok, 0, Qt::AlignBottom);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addSpacing(8);
    layout->addLayout(bottom);

    // The order matters: the minimum width limits what adjustSize() may choose, and centring needs
    // the final size.
    setMinimumWidth(TwipsLayout(*this).horizontal(5760));
    adjustSize();
    centreOnScreen(*this);
}

// A failed read and a missing profile row both end as nullopt, and the label then keeps the text
// it had, with no message.
void AboutDialog::showUserInfo()
{
    const std::optional<OfficeProfileRow> row = readOfficeProfileRow(m_store).valueOr(std::nullopt);
    if (!row)
        return;
    // A label shows a line feed as a new line (a carriage return alone would not break the line).
    m_userInfo->setText(QStringList{textOrEmpty(row->fname), textOrEmpty(row->fadd1),
                                    textOrEmpty(row->fadd2), textOrEmpty(row->fphone)}
                            .join(u'\n'));
}

bool AboutDialog::event(QEvent* event)
{
    // Only refreshes the label; the event still goes on to QDialog for its normal handling.
    if (event->type() == QEvent::WindowActivate)
        showUserInfo();
    return QDialog::event(event);
}

void AboutDialog::showEvent(QShowEvent* event)
{
    // Filled before the base class handles the event, so the profile is in place when the dialog
    // first appears.
    showUserInfo();
    QDialog::showEvent(event);
}
