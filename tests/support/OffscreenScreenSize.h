#pragma once
// The offscreen platform's screen at another size for one test: a window made or shown then
// meets that screen as a user's window meets a small monitor (its geometry and its available
// geometry). The screen gets its former size back when the object goes.

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonObject>
#include <QScreen>
#include <QSize>
#include <qpa/qplatformnativeinterface.h>

#include <gtest/gtest.h>

class ScopedOffscreenScreenSize {
public:
    explicit ScopedOffscreenScreenSize(QSize size)
    {
        QPlatformNativeInterface *native = QGuiApplication::platformNativeInterface();
        if (native && QGuiApplication::platformName() == QLatin1String("offscreen")) {
            m_set = reinterpret_cast<SetConfiguration>(native->nativeResourceForIntegration("setConfiguration"));
            const auto get = reinterpret_cast<Configuration>(native->nativeResourceForIntegration("configuration"));
            if (get)
                m_former = get(native);
        }
        if (!m_set || m_former.value(QLatin1String("screens")).toArray().isEmpty()) {
            ADD_FAILURE() << "the offscreen platform's screen cannot be sized";
            m_set = nullptr;
            return;
        }
        apply(size);
    }
    ~ScopedOffscreenScreenSize()
    {
        if (m_set) {
            m_set(m_former, QGuiApplication::platformNativeInterface());
            QGuiApplication::processEvents();
        }
    }
    ScopedOffscreenScreenSize(const ScopedOffscreenScreenSize &) = delete;
    ScopedOffscreenScreenSize &operator=(const ScopedOffscreenScreenSize &) = delete;

private:
    using SetConfiguration = void (*)(const QJsonObject &, QPlatformNativeInterface *);
    using Configuration = QJsonObject (*)(QPlatformNativeInterface *);

    void apply(QSize size)
    {
        QJsonObject configuration = m_former;
        QJsonArray screens = configuration.value(QLatin1String("screens")).toArray();
        QJsonObject first = screens.first().toObject();
        first.insert(QLatin1String("width"), size.width());
        first.insert(QLatin1String("height"), size.height());
        screens.replace(0, first);
        configuration.insert(QLatin1String("screens"), screens);
        m_set(configuration, QGuiApplication::platformNativeInterface());
        // The change reaches QScreen through the window-system queue.
        QGuiApplication::processEvents();
        EXPECT_EQ(QGuiApplication::primaryScreen()->availableGeometry().size(), size);
    }

    SetConfiguration m_set = nullptr;
    QJsonObject m_former;
};
