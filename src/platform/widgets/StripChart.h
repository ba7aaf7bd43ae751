#pragma once
// A strip chart for live and recorded drive signals: channels that share the points of a
// date-time X axis (see TStripChartData), each with its colour, title, line width and
// visibility; an X window that follows new points, Y limits, grid, legend, up to two
// cursors that read values back, vertical marker lines, a zoom box and panning, and the
// picture for the clipboard, a PNG file or a report. Each pixel column is drawn from the
// lowest and highest value that falls in it, so a redraw costs by the width.

#include "StripChartData.h"

#include <QColor>
#include <QImage>
#include <QWidget>

struct TStripChartChannel {
    QString title;
    QColor color = Qt::black;
    bool visible = true;
    int lineWidth = 1;
};

class TStripChart : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString title READ title WRITE setTitle)
    Q_PROPERTY(QString xTitle READ xTitle WRITE setXTitle)
    Q_PROPERTY(QString yTitle READ yTitle WRITE setYTitle)
    Q_PROPERTY(bool legendVisible READ isLegendVisible WRITE setLegendVisible)
    Q_PROPERTY(bool autoScroll READ autoScroll WRITE setAutoScroll)
public:
    // Plot: clicks only report chartPressed. Cursor: a click or drag moves the nearer cursor
    // to the nearest point. Scroll: a drag pans both axes. ZoomBox: a drag draws the box that
    // becomes the new ranges.
    enum class Mode { Plot, Cursor, Scroll, ZoomBox };
    Q_ENUM(Mode)

    explicit TStripChart(QWidget *parent = nullptr);

    // --- Data ---
    TStripChartData &data() { return m_data; }
    const TStripChartData &data() const { return m_data; }
    int channelCount() const { return m_data.channelCount(); }
    void setChannelCount(int count);
    // Adds a point (every channel empty at it) and returns its index; with autoScroll the X
    // window moves on so that it shows the point.
    int addPoint(double x);
    // The same with values[c] in channel c for c < count (not a number: empty).
    int addPoint(double x, const double *values, int count);
    // Points one after the other, as addPoint(xs[i], values + i * count, count) for each.
    int addPoints(const double *xs, const double *values, int count, int points);
    int addPointNow() { return addPoint(StripChartTime::now()); }
    bool setValue(int channel, int index, double value);
    double value(int channel, int index, bool *ok = nullptr) const { return m_data.value(channel, index, ok); }
    int pointCount() const { return m_data.count(); }
    // Removes every point; cursors lose their places.
    void clearData();
    // Nested: the chart repaints once when the outermost endUpdate comes.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateDepth > 0; }
    // Inside an update: paints what changed at once, and the update goes on.
    void paintChangesNow();

    // --- Channels (an index out of range is ignored, getters give the defaults) ---
    TStripChartChannel channel(int channel) const;
    void setChannelTitle(int channel, const QString &title);
    void setChannelColor(int channel, const QColor &color);
    void setChannelVisible(int channel, bool visible);
    // 1..20 pixels.
    void setChannelLineWidth(int channel, int width);

    // --- Axes ---
    double xMinimum() const { return m_xMin; }
    double xMaximum() const { return m_xMax; }
    double yMinimum() const { return m_yMin; }
    double yMaximum() const { return m_yMax; }
    // A reversed range is put in order; an empty one is widened a little around its value.
    void setXRange(double minimum, double maximum);
    void setXMinimum(double minimum) { setXRange(minimum, m_xMax); }
    void setXMaximum(double maximum) { setXRange(m_xMin, maximum); }
    void setYRange(double minimum, double maximum);
    void setYMinimum(double minimum) { setYRange(minimum, m_yMax); }
    void setYMaximum(double maximum) { setYRange(m_yMin, maximum); }
    // Moves the X window by delta (days on a date-time axis).
    void scrollX(double delta) { setXRange(m_xMin + delta, m_xMax + delta); }
    bool autoScroll() const { return m_autoScroll; }
    void setAutoScroll(bool on) { m_autoScroll = on; }
    bool isXDateTime() const { return m_xDateTime; }
    void setXDateTime(bool on);
    // A QDateTime format for the X labels ("hh:mm:ss.zzz AP"); empty picks one by the span.
    QString xLabelFormat() const { return m_xLabelFormat; }
    void setXLabelFormat(const QString &format);
    // The format in force for the current span.
    QString effectiveXLabelFormat() const;
    QString title() const { return m_title; }
    void setTitle(const QString &title);
    QString xTitle() const { return m_xTitle; }
    void setXTitle(const QString &title);
    QString yTitle() const { return m_yTitle; }
    void setYTitle(const QString &title);
    // Major ticks divide the axis evenly, ends included (at least 2); minor ticks lie between.
    int xMajorTickCount() const { return m_xMajorTicks; }
    void setXMajorTickCount(int count);
    int yMajorTickCount() const { return m_yMajorTicks; }
    void setYMajorTickCount(int count);
    int yMinorTickCount() const { return m_yMinorTicks; }
    void setYMinorTickCount(int count);
    // The Y distance between two minor ticks.
    double yMinorStep() const;

    // --- Grid and legend ---
    // Qt::NoPen hides the grid.
    Qt::PenStyle gridStyle() const { return m_gridStyle; }
    void setGridStyle(Qt::PenStyle style);
    QColor gridColor() const { return m_gridColor; }
    void setGridColor(const QColor &color);
    bool isLegendVisible() const { return m_legendVisible; }
    void setLegendVisible(bool visible);
    // The legend's width in pixels; it grows for longer titles up to a third of the chart.
    int legendWidth() const { return m_legendWidth; }
    void setLegendWidth(int width);

    // --- Modes, cursors and marker lines ---
    Mode mode() const { return m_mode; }
    void setMode(Mode mode);
    // 1 or 2 cursors are shown in cursor mode.
    int cursorCount() const { return m_cursorCount; }
    void setCursorCount(int count);
    // The cursor that clicks and keys move.
    int activeCursor() const { return m_activeCursor; }
    void setActiveCursor(int cursor);
    // The point a cursor stands on; -1 when it has none.
    int cursorIndex(int cursor = 0) const;
    // An index out of the data gives the cursor no place (-1).
    void setCursorIndex(int cursor, int index);
    double cursorX(int cursor = 0) const { return m_data.x(cursorIndex(cursor)); }
    double cursorValue(int cursor, int channel, bool *ok = nullptr) const;
    // The channel whose value the cursor's label shows.
    int cursorChannel() const { return m_cursorChannel; }
    void setCursorChannel(int channel);
    QColor cursorColor() const { return m_cursorColor; }
    void setCursorColor(const QColor &color);
    void addVerticalLine(double x, const QColor &color = QColor(255, 0, 0));
    void clearVerticalLines();
    int verticalLineCount() const { return int(m_verticalLines.size()); }

    // --- Picture ---
    // Draws the chart into target on painter (a widget, an image, a printer).
    void render(QPainter &painter, const QRect &target) const;
    // The chart as it looks at size (the widget's size when empty).
    QImage toImage(const QSize &size = QSize()) const;
    void copyToClipboard() const;
    // Writes the picture at size (the widget's when empty) as a PNG through a temporary file;
    // false and *error set when it fails, the file that was there is then unchanged.
    bool saveImage(const QString &fileName, QString *error = nullptr, const QSize &size = QSize()) const;

    // Off: the lines always go through the painter's fill, also where they are written straight
    // into an image the painter draws on (the same pixels at a cost by the rows; kept to
    // compare the two).
    void setDirectFill(bool on) { m_directFill = on; }
    // Whether the last redraw wrote its lines straight into the image.
    bool lastDrawWasDirect() const { return m_lastDrawDirect; }

    // The plot area and ranges for a chart drawn in rect.
    TChartScale scale(const QRect &rect) const;
    TChartScale scale() const { return scale(rect()); }

    QSize sizeHint() const override { return {480, 260}; }
    QSize minimumSizeHint() const override { return {200, 120}; }

Q_SIGNALS:
    void cursorMoved(int cursor, int index);
    void modeChanged(TStripChart::Mode mode);
    void xRangeChanged(double minimum, double maximum);
    void yRangeChanged(double minimum, double maximum);
    // Every mouse press, before the mode acts on it (a slot may change the mode first).
    void chartPressed(Qt::MouseButton button);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct Layout;
    Layout layout(const QRect &rect) const;
    void repaint();
    void moveCursorTo(int cursor, int index);
    QString xLabel(double x) const;
    struct PixelTarget;
    bool pixelTarget(QPainter &painter, const QRectF &plot, PixelTarget &target) const;
    // The bars that draw a channel: one per pixel column (or run of equal columns).
    void channelBars(const TChartScale &scale, int channel, const QVector<int> &starts, QVector<QRect> &bars) const;
    void drawChannels(QPainter &painter, const TChartScale &scale) const;
    quint32 pixelValue(QImage::Format format, const QColor &color) const;

    TStripChartData m_data;
    QList<TStripChartChannel> m_channels;
    int m_updateDepth = 0;
    bool m_dirty = false;

    double m_xMin = 0;
    double m_xMax = 1;
    double m_yMin = 0;
    double m_yMax = 100;
    bool m_autoScroll = true;
    bool m_xDateTime = true;
    QString m_xLabelFormat;
    QString m_title;
    QString m_xTitle;
    QString m_yTitle;
    int m_xMajorTicks = 6;
    int m_yMajorTicks = 7;
    int m_yMinorTicks = 1;

    Qt::PenStyle m_gridStyle = Qt::DotLine;
    QColor m_gridColor{170, 170, 170};
    bool m_legendVisible = false;
    int m_legendWidth = 150;

    Mode m_mode = Mode::Plot;
    int m_cursorCount = 1;
    int m_activeCursor = 0;
    int m_cursorIndex[2] = {-1, -1};
    int m_cursorChannel = 0;
    QColor m_cursorColor{0, 0, 200};
    struct VerticalLine {
        double x;
        QColor color;
    };
    QList<VerticalLine> m_verticalLines;

    // Drawing buffers kept from one redraw to the next, so a redraw allocates nothing.
    struct Scratch {
        QVector<TColumnSummary> summary;
        QVector<TColumnSpan> spans;
        QVector<QVector<QRect>> bars; // by channel
        // Channel colours as the painter stores them in an image of a format.
        struct Pixel {
            int format;
            quint64 color;
            quint32 value;
        };
        QVector<Pixel> pixels;
    };
    mutable Scratch m_scratch;
    bool m_directFill = true;
    mutable bool m_lastDrawDirect = false;

    // Mouse work in progress.
    bool m_dragging = false;
    QPointF m_pressPos;
    QPointF m_lastPos;
};
