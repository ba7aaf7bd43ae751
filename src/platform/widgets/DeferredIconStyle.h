#pragma once
// The application style with some of its standard icons read when first drawn.
//
// Qt's own standard icons are pictures in its resources; the first such picture read makes
// Qt load every image format plug-in there is (a dozen libraries), and every tool bar and
// command link button asks for one when made, though their icons are rarely drawn at once.
// This proxy hands out those icons as stand-ins that ask the base style only when drawn or
// measured; they draw exactly what the base style's icon draws.

#include <QProxyStyle>

class TDeferredIconStyle : public QProxyStyle {
public:
    // Without a base style the proxy uses the platform's default one, as the application would.
    explicit TDeferredIconStyle(QStyle *base = nullptr);

    QIcon standardIcon(StandardPixmap standardIcon, const QStyleOption *option = nullptr,
                       const QWidget *widget = nullptr) const override;

    // The standard icons handed out as stand-ins: pictures Qt always has, so none is null.
    static bool isDeferred(StandardPixmap standardIcon);
};
