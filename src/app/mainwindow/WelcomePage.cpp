#include "WelcomePage.h"

#include "Menu2.h"
#include "RibbonIcons.h"

#include <QAction>
#include <QEvent>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolButton>

namespace {

constexpr int HotSpotWidth = 290;
constexpr int HotSpotHeight = 46;

// The picture: title and a drawing of a drive on the left, the "get started" panel behind
// the hot spots on the right; drawn with its top left corner at the painter's origin.
void PaintWelcomePicture(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);

    QLinearGradient background(0, 0, WelcomePictureWidth, WelcomePictureHeight);
    background.setColorAt(0, QColor(24, 78, 150));
    background.setColorAt(1, QColor(16, 44, 92));
    p.setPen(Qt::NoPen);
    p.setBrush(background);
    p.drawRoundedRect(QRectF(0, 0, WelcomePictureWidth, WelcomePictureHeight), 10, 10);

    // A faint sine wave across the picture: the drive's output.
    QPainterPath wave;
    for (int x = 0; x <= 640; x += 4) {
        const double y = 470 + 38 * std::sin(x / 640.0 * 4 * M_PI);
        if (x == 0)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    p.setPen(QPen(QColor(255, 255, 255, 40), 3));
    p.setBrush(Qt::NoBrush);
    p.drawPath(wave);

    QFont title;
    title.setPixelSize(44);
    title.setBold(true);
    p.setFont(title);
    p.setPen(Qt::white);
    p.drawText(QRectF(60, 90, 560, 60), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("K730 Desk Software"));
    QFont subtitle;
    subtitle.setPixelSize(18);
    p.setFont(subtitle);
    p.setPen(QColor(200, 220, 245));
    p.drawText(QRectF(60, 150, 560, 90), Qt::AlignLeft | Qt::TextWordWrap,
               QStringLiteral("Commissioning, programming and monitoring of K730 variable-frequency drives."));

    // The drive.
    const QRectF cabinet(120, 250, 150, 200);
    p.setPen(QPen(QColor(20, 30, 45), 2));
    p.setBrush(QColor(232, 236, 241));
    p.drawRoundedRect(cabinet, 8, 8);
    p.setBrush(QColor(36, 46, 58));
    p.drawRoundedRect(QRectF(cabinet.left() + 18, cabinet.top() + 20, cabinet.width() - 36, 50), 3, 3);
    QFont digits;
    digits.setPixelSize(26);
    digits.setBold(true);
    p.setFont(digits);
    p.setPen(QColor(120, 230, 140));
    p.drawText(QRectF(cabinet.left() + 18, cabinet.top() + 20, cabinet.width() - 36, 50), Qt::AlignCenter,
               QStringLiteral("50.00"));
    p.setPen(QPen(QColor(20, 30, 45), 1.5));
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 3; ++col) {
            p.setBrush(row == 2 && col == 1 ? QColor(38, 148, 72) : QColor(200, 206, 214));
            p.drawRoundedRect(QRectF(cabinet.left() + 28 + col * 34, cabinet.top() + 90 + row * 30, 26, 20), 3, 3);
        }
    }
    // Cable to a motor.
    p.setPen(QPen(QColor(255, 255, 255, 160), 4, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(cabinet.right(), cabinet.bottom() - 40), QPointF(400, cabinet.bottom() - 40));
    p.setPen(QPen(QColor(20, 30, 45), 2));
    p.setBrush(QColor(160, 170, 182));
    p.drawRoundedRect(QRectF(400, cabinet.bottom() - 85, 120, 90), 12, 12);
    p.setBrush(QColor(120, 130, 142));
    p.drawRect(QRectF(520, cabinet.bottom() - 48, 40, 16));

    // Panel behind the hot spots.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 235));
    p.drawRoundedRect(QRectF(WelcomeHotSpotLeft - 24, 70, 330, 370), 8, 8);
    QFont heading;
    heading.setPixelSize(20);
    heading.setBold(true);
    p.setFont(heading);
    p.setPen(QColor(26, 95, 180));
    p.drawText(QRectF(WelcomeHotSpotLeft, 88, 290, 36), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("Get started"));
}

} // namespace

QPoint WelcomeHotSpotPosition(int width, int height, int top)
{
    // (W - 1000) / 2 + 669 taken to the nearest integer, halves to even.
    auto half = [](int twice) {
        const int floorHalf = (twice >= 0 ? twice : twice - 1) / 2;
        if (twice % 2 == 0)
            return twice / 2;
        return floorHalf % 2 == 0 ? floorHalf : floorHalf + 1;
    };
    return {half(width - WelcomePictureWidth) + WelcomeHotSpotLeft,
            half(height - WelcomePictureHeight) + top};
}

TWelcomePage::TWelcomePage(QWidget *parent)
    : QWidget(parent)
{
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(236, 239, 243));
    setPalette(pal);
    for (auto &spot : m_hotSpots) {
        spot = new QToolButton(this);
        spot->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        spot->setIconSize(QSize(32, 32));
        spot->setAutoRaise(true);
        spot->setFixedSize(HotSpotWidth, HotSpotHeight);
        spot->setCursor(Qt::PointingHandCursor);
        spot->setStyleSheet(QStringLiteral(
            "QToolButton { text-align: left; border: 1px solid transparent; border-radius: 4px;"
            " font-size: 11pt; color: #1d2733; padding-left: 4px; }"
            "QToolButton:hover { background: #e6effa; border-color: #c3d7f0; }"
            // The link the keyboard is on: the transparent border would hide it otherwise.
            "QToolButton:focus { border-color: #2f6fbf; }"
            "QToolButton:disabled { color: #9aa3ad; }"));
    }
}

void TWelcomePage::setHotSpot(int index, QAction *action)
{
    m_hotSpots[size_t(index)]->setDefaultAction(action);
}

void TWelcomePage::setLinkWidget(QWidget *link)
{
    m_link = link;
    m_link->setParent(this);
    placeHotSpots();
}

void TWelcomePage::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QPoint origin = WelcomeHotSpotPosition(width(), height(), 0) - QPoint(WelcomeHotSpotLeft, 0);
    if (!m_picture.isNull() && m_picture.devicePixelRatio() == devicePixelRatioF()) {
        painter.drawPixmap(origin, m_picture);
        return;
    }
    // Until the window is up the picture is drawn straight into it: a copy of its own is a
    // buffer of 2.4 MB, whose memory alone took longer to get than the drawing. The copy
    // that later paints (hot spots under the mouse, resizing) take is made once the window
    // shows.
    painter.translate(origin);
    painter.setClipRect(QRect(0, 0, WelcomePictureWidth, WelcomePictureHeight), Qt::IntersectClip);
    PaintWelcomePicture(painter);
    if (!m_pictureQueued) {
        m_pictureQueued = true;
        QTimer::singleShot(0, this, [this] {
            m_pictureQueued = false;
            keepPicture();
        });
    }
}

void TWelcomePage::keepPicture()
{
    // Drawn over the page's own background as the page draws it, so the copy is the page's
    // picture pixel for pixel.
    const qreal ratio = devicePixelRatioF();
    QPixmap picture(QSize(WelcomePictureWidth, WelcomePictureHeight) * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(palette().color(backgroundRole()));
    QPainter painter(&picture);
    PaintWelcomePicture(painter);
    painter.end();
    m_picture = picture;
}

void TWelcomePage::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange)
        m_picture = QPixmap(); // made again over the new background
}

QSize TWelcomePage::minimumSizeHint() const
{
    // The hot spots are placed from the centre of the picture, which is the page's centre.
    const int right = WelcomeHotSpotLeft + HotSpotWidth;
    const int bottom = WelcomeHotSpotTops.back() + HotSpotHeight;
    return {2 * right - WelcomePictureWidth, 2 * bottom - WelcomePictureHeight};
}

void TWelcomePage::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    placeHotSpots();
}

void TWelcomePage::placeHotSpots()
{
    for (size_t i = 0; i < m_hotSpots.size(); ++i)
        m_hotSpots[i]->move(WelcomeHotSpotPosition(width(), height(), WelcomeHotSpotTops[i]));
    if (m_link) {
        m_link->adjustSize();
        m_link->move(WelcomeHotSpotPosition(width(), height(), 450) + QPoint(4, 0));
    }
}
