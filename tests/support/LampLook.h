#pragma once
// What a lamp shows as painted: lit or dark in its colour, or grey (its state not known).

#include <QColor>
#include <QImage>
#include <QString>
#include <QWidget>

inline QString LampShown(QWidget *lamp)
{
    const QImage image = lamp->grab().toImage();
    const QColor centre = image.pixelColor(image.width() / 2, image.height() / 2);
    if (centre.hsvSaturation() < 40)
        return QStringLiteral("grey");
    return centre.value() > 150 ? QStringLiteral("lit") : QStringLiteral("dark");
}
