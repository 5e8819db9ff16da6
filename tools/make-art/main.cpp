// make-art OUTDIR: draws our own pictures into OUTDIR (the data folder of
// the tree: data/Image/...). make-art --varrow RESDIR: the bitmaps built
// into the status page library (libs/varrow/res); --jaskin, --tavelo,
// --pexton and --hollin likewise for the multi-window, the viewer, the tray
// program and the e-map; --icons ICONDIR the programs' desktop icons
// (data/icons).
// The pictures are committed; run it again after changing one.
#include "common/command_line/help_option.h"
#include "art.h"

#include <QGuiApplication>

#include <cstdio>

static const char kUsage[] =
    "usage: make-art OUTDIR | make-art --varrow|--tavelo|--jaskin|--pexton|--hollin RESDIR | make-art --icons "
    "ICONDIR\n";

int main(int argc, char** argv) {
    if (zr::AnswerHelp(argc, argv, kUsage)) return 0;
    QGuiApplication app(argc, argv);
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == "--varrow") {
        if (art::WriteVarrowArt(QString::fromLocal8Bit(argv[2]))) return 0;
        std::fprintf(stderr, "make-art: cannot write the pictures into %s\n", argv[2]);
        return 1;
    }
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == "--tavelo")
        return art::WriteTaveloBitmaps(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == "--jaskin")
        return art::WriteJaskinBitmaps(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == "--pexton")
        return art::WritePextonBitmaps(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == "--icons")
        return art::WriteProgramIcons(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == "--hollin")
        return art::WriteHollinBitmaps(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc != 2 || argv[1][0] == '-') {
        std::fputs(kUsage, stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    if (!art::WriteSetupPreviewArt(out) || !art::WriteTreeImagesArt(out) || !art::WriteOsdArt(out) ||
        !art::WriteStartupArt(out) || !art::WritePlaybackPaneArt(out) || !art::WriteSearchTabArt(out) ||
        !art::WritePtzArt(out) || !art::WriteSmartArrowArt(out) || !art::WriteNavBarArt(out) ||
        !art::WriteToolBarArt(out) || !art::WriteTaveloArt(out)) {
        std::fprintf(stderr, "make-art: cannot write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
