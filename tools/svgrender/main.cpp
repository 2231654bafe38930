// kvadrik_svgrender <picture.svg> <picture.png> <width> <height>
//
// Renders a picture at exactly the size its window needs. The SVG's own width and height must be
// that size, so a picture drawn for another size never gets silently stretched. Anything the SVG
// renderer warns about (an element it cannot draw, a broken reference) fails the build too,
// because the picture would come out different from what its author saw.
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSaveFile>
#include <QString>
#include <QStringList>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cstdio>
#include <optional>

namespace {

QStringList svgWarnings;
bool started = false;

void collectWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    const QByteArray category = context.category ? QByteArray(context.category) : QByteArray();
    if (type != QtDebugMsg && type != QtInfoMsg && category.startsWith("qt.svg"))
        svgWarnings << message;
    // Start-up chatter of the offscreen platform (no runtime folder in a build) is not ours to report.
    else if (started && type != QtDebugMsg && type != QtInfoMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

int fail(const QString& svgPath, const QString& why)
{
    std::fprintf(stderr, "kvadrik_svgrender: %s: %s\n", qPrintable(svgPath), qPrintable(why));
    return 1;
}

// "239", "239px" or "239.0" -> 239; anything else (percentages, other units) is not a pixel size.
std::optional<double> pixelLength(const QString& text)
{
    static const QRegularExpression pattern(QStringLiteral("^\\s*([0-9]+(\\.[0-9]*)?)\\s*(px)?\\s*$"));
    const auto match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toDouble();
}

struct DeclaredSize {
    QString width;
    QString height;
    QString error;
};

DeclaredSize readDeclaredSize(const QByteArray& data)
{
    // The whole document is read, so a broken file is named with its line even when its start is fine.
    QXmlStreamReader xml(data);
    DeclaredSize size;
    bool sawRoot = false;
    while (!xml.atEnd()) {
        if (xml.readNext() == QXmlStreamReader::StartElement && !sawRoot) {
            sawRoot = true;
            if (xml.name() != QLatin1String("svg"))
                return {{}, {}, QStringLiteral("the root element is <%1>, not <svg>").arg(xml.name())};
            const auto attributes = xml.attributes();
            size.width = attributes.value(QLatin1String("width")).toString();
            size.height = attributes.value(QLatin1String("height")).toString();
        }
    }
    if (xml.hasError())
        return {{}, {}, QStringLiteral("not well-formed XML: %1 (line %2)").arg(xml.errorString()).arg(xml.lineNumber())};
    if (!sawRoot)
        return {{}, {}, QStringLiteral("no <svg> element")};
    return size;
}

} // namespace

int main(int argc, char** argv)
{
    // Rendering needs no screen; the offscreen platform keeps the build independent of a display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(collectWarnings);
    QGuiApplication app(argc, argv);
    started = true;

    const QStringList args = app.arguments();
    if (args.size() != 5) {
        std::fprintf(stderr, "usage: kvadrik_svgrender <picture.svg> <picture.png> <width> <height>\n");
        return 2;
    }
    const QString svgPath = args[1];
    const QString pngPath = args[2];
    bool okW = false;
    bool okH = false;
    const int width = args[3].toInt(&okW);
    const int height = args[4].toInt(&okH);
    if (!okW || !okH || width <= 0 || height <= 0 || width > 4096 || height > 4096)
        return fail(svgPath, QStringLiteral("the listed size %1 x %2 is not a picture size").arg(args[3], args[4]));

    QFile file(svgPath);
    if (!QFileInfo::exists(svgPath))
        return fail(svgPath, QStringLiteral("the picture is listed in pictures.txt but its SVG file is missing"));
    if (!file.open(QIODevice::ReadOnly))
        return fail(svgPath, QStringLiteral("cannot read the file: %1").arg(file.errorString()));
    const QByteArray data = file.readAll();

    const DeclaredSize declared = readDeclaredSize(data);
    if (!declared.error.isEmpty())
        return fail(svgPath, declared.error);
    const auto declaredWidth = pixelLength(declared.width);
    const auto declaredHeight = pixelLength(declared.height);
    if (!declaredWidth || !declaredHeight)
        return fail(svgPath, QStringLiteral("the <svg> element needs width and height in pixels (it has width=\"%1\" "
                                            "height=\"%2\")")
                                 .arg(declared.width, declared.height));
    if (*declaredWidth != width || *declaredHeight != height)
        return fail(svgPath, QStringLiteral("the SVG is %1 x %2 but pictures.txt lists %3 x %4")
                                 .arg(declared.width, declared.height)
                                 .arg(width)
                                 .arg(height));

    QSvgRenderer renderer;
    if (!renderer.load(data) || !renderer.isValid())
        return fail(svgPath, QStringLiteral("the SVG renderer cannot read it%1")
                                 .arg(svgWarnings.isEmpty() ? QString() : QStringLiteral(": ") + svgWarnings.join(QStringLiteral("; "))));

    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform | QPainter::TextAntialiasing);
        renderer.render(&painter, QRectF(0, 0, width, height));
    }
    if (!svgWarnings.isEmpty())
        return fail(svgPath, QStringLiteral("the SVG renderer reported: %1").arg(svgWarnings.join(QStringLiteral("; "))));

    // Written whole or not at all, so an interrupted build never leaves a truncated picture behind.
    QSaveFile out(pngPath);
    if (!out.open(QIODevice::WriteOnly) || !image.convertToFormat(QImage::Format_ARGB32).save(&out, "PNG")
        || !out.commit())
        return fail(svgPath, QStringLiteral("cannot write %1").arg(pngPath));
    return 0;
}
