/*
 * Turns a skin, a style name plus a dark flag, into the application's style and palette.
 * SelectProgramSkin drives it at start-up: it finds the user skin file, and ReadSkinFile parses
 * that file against the style keys QStyleFactory offers. ApplySkin then installs the style and the
 * palette that SkinPalette gives, which is either the fixed dark palette built here or the style's
 * own standard palette. SkinOfName maps a name from the settings onto an installed style and falls
 * back to Fusion.
 */
#include "Skin.h"

#include "ProgramFiles.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QStyle>
#include <QStyleFactory>

namespace {

// The style key as QStyleFactory spells it, empty when there is no such style.
QString knownStyle(const QString &name)
{
    // The keys are compared without regard to case, so a name in any case returns the key as the
    // factory spells it.
    for (const QString &key : QStyleFactory::keys())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return key;
    return {};
}

QPalette darkPalette()
{
    QPalette p;
    const QColor window(0x2d, 0x2d, 0x30), base(0x1e, 0x1e, 0x1e), text(0xe6, 0xe6, 0xe6);
    const QColor disabledText(0x80, 0x80, 0x80), highlight(0x2a, 0x82, 0xda);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    p.setColor(QPalette::Base, base);
    p.setColor(QPalette::AlternateBase, window);
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, disabledText);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, text);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Link, QColor(0x5a, 0xa9, 0xff));
    p.setColor(QPalette::Highlight, highlight);
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Light, window.lighter(150));
    p.setColor(QPalette::Midlight, window.lighter(125));
    p.setColor(QPalette::Mid, window.darker(120));
    p.setColor(QPalette::Dark, window.darker(150));
    p.setColor(QPalette::Shadow, Qt::black);
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    return p;
}

} // namespace

bool ReadSkinFile(const QString &path, TSkin &skin)
{
    QFile file(path);
    // A directory or other path that is not a file is refused before opening. The read is capped
    // at MaxSkinFileSize bytes, so an oversized file is cut instead of being loaded whole.
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return false;
    return ParseSkinText(file.read(qMin(file.size(), MaxSkinFileSize)), QStyleFactory::keys(), skin);
}

TSkin SkinOfName(const QString &name)
{
    const QString style = knownStyle(name);
    // An unknown name becomes Fusion with the light palette. That includes DefaultSkinName, unless
    // a style of that name exists.
    return TSkin{style.isEmpty() ? QStringLiteral("Fusion") : style, false};
}

QPalette SkinPalette(const TSkin &skin)
{
    if (skin.dark)
        return darkPalette();
    // A style is created only to ask for its standard palette and is deleted again. An unknown
    // style gives a default-constructed QPalette.
    QStyle *style = QStyleFactory::create(skin.style);
    const QPalette palette = style ? style->standardPalette() : QPalette();
    delete style;
    return palette;
}

bool ApplySkin(const TSkin &skin)
{
    QStyle *style = QStyleFactory::create(skin.style);
    if (!style)
        return false;
    QApplication::setStyle(style); // the application takes it
    QApplication::setPalette(SkinPalette(skin));
    return true;
}

QString SelectProgramSkin()
{
    const QString path = LocateReadOnlyFile(QString::fromLatin1(UserSkinFileName));
    if (path.isEmpty())
        return {};
    TSkin skin;
    // A file that cannot be parsed, or that names a style the factory cannot create, falls back to
    // the default skin.
    if (ReadSkinFile(path, skin) && ApplySkin(skin))
        return QString::fromLatin1(UserSkinName);
    ApplySkin(SkinOfName(QString::fromLatin1(DefaultSkinName)));
    return QString::fromLatin1(DefaultSkinName);
}
