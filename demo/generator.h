#pragma once
// The generator of the sample installation: a complete program folder with the catalogue database
// "baza11.db", the pictures it names, the version file and the empty working folders. The same
// generator writes large catalogues for benchmarks (`pictures` off: database only).
//
// Each artefact of the folder has a function of its own below; generate() calls them in turn. A new
// artefact of the installation gets a function here and one call in generate().
#include "catalogue.h"

#include <string>

namespace demo {

struct Options {
    std::string outDir;
    int parts = 360;
    int devices = 16;
    bool pictures = true; // off: no image files, the database still names them
};

struct Summary {
    int groups = 0;
    int devices = 0;
    int parts = 0;
    int producers = 0;
    int drawings = 0;
    int positions = 0;           // schematy_map rows
    int rectangles = 0;          // schematy_poz rows
    int pictures = 0;            // image files written
    int partWithoutProducer = 0; // id_czesci of the part whose producer row is missing
};

// Writes the whole installation into options.outDir (created when missing; a database already
// there is replaced). Deterministic: the same options give the same database. Throws
// std::invalid_argument for sizes the generator cannot fill and std::runtime_error (or DbError)
// when a file cannot be written.
Summary generate(const Options& options);

// The artefacts, one function each. `dir` is the program folder.
void makeFolders(const std::string& dir);                          // graf, cphoto, schemat, rir, reps, temp
void writeDatabase(const Catalogue& cat, const std::string& file); // the catalogue database, no orders
void writeVersionFile(const std::string& dir);                     // "ver.dat"
int writeStartPicture(const std::string& dir);                     // graf/start2008_2009.bmp
int writeNoPhotoPicture(const std::string& dir);                   // graf/no photo.jpg
int writeDevicePhotos(const Catalogue& cat, const std::string& dir);
int writePartPhotos(const Catalogue& cat, const std::string& dir);
int writeDrawings(const Catalogue& cat, const std::string& dir);

// Makes sure a QGuiApplication exists (pictures need fonts); creates one on the offscreen platform
// when the process has none. Throws when a non-GUI application object is already there.
void ensureGuiApplication();

} // namespace demo
