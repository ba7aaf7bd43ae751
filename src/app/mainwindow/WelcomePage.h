#pragma once
// The welcome page: a centred picture with five hot spots.
//
// The picture is 1000 x 590, centred in the page; the five clickable hot spots on its
// right-hand side that keep their places in the picture when the window is resized.

#include <QPixmap>
#include <QWidget>
#include <array>

class QAction;
class QToolButton;

inline constexpr int WelcomePictureWidth = 1000;
inline constexpr int WelcomePictureHeight = 590;
inline constexpr int WelcomeHotSpotLeft = 669;
// Tops of the hot spots in the picture: new project, open project, parameter overview,
// PLC editor, help documents.
inline constexpr std::array<int, 5> WelcomeHotSpotTops{142, 198, 251, 311, 371};

class TWelcomePage : public QWidget {
    Q_OBJECT
public:
    explicit TWelcomePage(QWidget *parent = nullptr);

    // Hot spot 0..4 runs this command (and is enabled with it).
    void setHotSpot(int index, QAction *action);
    QToolButton *hotSpot(int index) const { return m_hotSpots[size_t(index)]; }
    // The widget below the hot spots that holds the web-site link.
    void setLinkWidget(QWidget *link);

    // The picture as later paints take it; null until the page was first painted.
    const QPixmap &keptPicture() const { return m_picture; }
    // Where the picture is cut by a small page, its hot spots still lie whole in it.
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void placeHotSpots();
    void keepPicture();
    QPixmap m_picture;
    bool m_pictureQueued = false;
    std::array<QToolButton *, 5> m_hotSpots{};
    QWidget *m_link = nullptr;
};
