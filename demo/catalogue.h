#pragma once
// The sample catalogue as plain data: producers, the group tree, devices with their description rows
// and exploded-view drawings (part outlines and numbered balloons already laid out), and the parts.
// Everything is derived from a fixed seed, so the same sizes always give the same catalogue; the
// database writer and the picture renderer only read this model.
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace demo {

// Random numbers with our own distributions on top of std::mt19937, whose output the standard fixes;
// the std distributions differ between library implementations.
class Rng {
public:
    explicit Rng(std::uint32_t seed) : engine_(seed) {}
    std::uint32_t next() { return static_cast<std::uint32_t>(engine_()); }
    // Whole number in [lo, hi], both included, without modulo bias.
    int range(int lo, int hi);
    // True in `percent` cases out of 100.
    bool chance(int percent) { return range(0, 99) < percent; }
    template <class T> const T& pick(const std::vector<T>& v) { return v[range(0, int(v.size()) - 1)]; }

private:
    std::mt19937 engine_;
};

// Outline kinds that drawings and part photos know how to draw.
enum class Shape {
    Panel,
    Grille,
    Fins,
    Coil,
    Thermostat,
    Knob,
    Switch,
    Lamp,
    Cable,
    Bracket,
    Foot,
    Wheel,
    Screw,
    Nut,
    Washer,
    Fan,
    Motor,
    Board,
    Sensor,
    Valve,
    Burner,
    Igniter,
    Hose,
    Reflector,
    Tube,
    Tank,
    Pump,
    Gasket,
    Plate,
};

// Look of a device photo.
enum class DeviceStyle { Convector, Radiator, FanHeater, Infrared, GasCabinet, Patio, Diesel };

struct Producer {
    int id = 0;
    std::string name;
};

struct Group {
    int id = 0;
    int parent = 0; // 0 for the root
    std::string description;
};

struct Part {
    int id = 0;
    std::string code;  // "0000.000", or the placeholders "N/A" and "S/R"
    std::string scode; // code of the replacing part, empty when none
    std::string description;
    std::optional<int> priceCents; // no price when empty
    int producerId = 0;
    std::string techData;
    std::string remarks;
    std::string photo; // file in cphoto/, empty when the part has no photo
    Shape shape = Shape::Panel;
    int category = -1; // -1 for placeholder parts
};

// A rectangle in drawing pixels, corners included.
struct Rect {
    int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// One drawn occurrence of a position: the part outline, and the balloon that carries the label.
struct Mark {
    int position = 0; // index into Device::positions
    Shape shape = Shape::Panel;
    Rect box;      // where the outline is drawn
    int axisY = 0; // the dashed axis the outline sits on
    int balloonX = 0, balloonY = 0, balloonR = 0;
    // The clickable rectangle around the balloon.
    Rect balloonRect() const {
        return {balloonX - balloonR - 2, balloonY - balloonR - 2, balloonX + balloonR + 2,
                balloonY + balloonR + 2};
    }
};

struct Drawing {
    std::string file; // in schemat/
    int width = 0, height = 0;
    std::vector<int> axes; // y of each dashed axis
    int axisLeft = 0, axisRight = 0;
    std::vector<Mark> marks;
};

// A position label of a device; numbered 1, 2, ... over all the device's drawings.
struct Position {
    int number = 0;
    int partId = 0;
    int drawing = 0; // index of the drawing that shows it first
    std::string description;
};

struct Device {
    int id = 0;
    int groupId = 0;
    std::string model; // "CH-2000"
    std::string description;
    std::string photo; // in graf/
    DeviceStyle style = DeviceStyle::Convector;
    std::vector<std::pair<std::string, std::string>> specs; // opist: title, body
    std::vector<Drawing> drawings;
    std::vector<Position> positions;
};

// The first balloon of each position of a device (over its drawings in order), by position index: the
// position's own row carries its rectangle.
std::vector<const Mark*> firstMarks(const Device& d);

struct Catalogue {
    std::vector<Producer> producers;
    std::vector<Group> groups;
    std::vector<Device> devices;
    std::vector<Part> parts;     // parts[i].id == i + 1
    int partWithoutProducer = 0; // id of the one part whose producer row is missing

    const Part& part(int id) const { return parts[size_t(id - 1)]; }
    // Groups whose devices group `id` lists: itself and every group below it.
    std::vector<int> subtree(int id) const;
};

struct CatalogueSize {
    int parts = 360;
    int devices = 16;
};

inline constexpr std::uint32_t CatalogueSeed = 20082009u;
inline constexpr int MaxParts = 1000000;
inline constexpr int MaxDevices = 1000000;

class CatalogueBuilder;

// The catalogue model made in two steps, for catalogues too large to hold whole: first everything but
// the devices, then the devices one at a time, each exactly as buildCatalogue makes it. Throws
// std::invalid_argument for sizes it cannot fill (fewer than 40 parts, no device, more than MaxParts
// parts or MaxDevices devices).
class CatalogueStream {
public:
    explicit CatalogueStream(const CatalogueSize& size, std::uint32_t seed = CatalogueSeed);
    ~CatalogueStream();
    // Producers, groups and parts; devices only as the caller adds them.
    Catalogue& catalogue();
    // The next device in the order of their ids; false after the last.
    bool nextDevice(Device& out);

private:
    std::unique_ptr<CatalogueBuilder> builder_;
};

// Builds the whole catalogue model; throws as CatalogueStream does.
Catalogue buildCatalogue(const CatalogueSize& size, std::uint32_t seed = CatalogueSeed);

} // namespace demo
