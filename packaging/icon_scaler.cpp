// Writes the program's icon at another size for the icon theme: icon_scaler IN OUT SIZE.
#include <QImage>

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: icon_scaler IN.png OUT.png SIZE\n");
        return 2;
    }
    const int size = std::atoi(argv[3]);
    const QImage source(QString::fromLocal8Bit(argv[1]));
    if (source.isNull() || size <= 0) {
        std::fprintf(stderr, "icon_scaler: cannot read %s\n", argv[1]);
        return 1;
    }
    const QImage scaled = source.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    return scaled.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
}
