/*
 * Generates a demo spare-parts catalogue from the static tables below: producers, a fixed group
 * tree and a parts table drawn by weighted category, then devices one at a time, each with one to
 * four drawings whose positions are laid out as marks along dashed axes. CatalogueBuilder holds
 * all state and makes every random draw. buildParts must run before nextDevice, because devices
 * take part ids from byCategory_, cursor_ and placeholderIds_, which makeParts fills.
 * CatalogueStream checks the requested size and hands out devices on demand, and buildCatalogue
 * collects them all into one Catalogue.
 */
#include "catalogue.h"

#include <algorithm>
#include <cstdio>
#include <stdexcept>

namespace demo {

// Draws uniformly from lo..hi inclusive by rejection. limit is the largest multiple of span not
// above 2^32, and draws at or above it are retried so that x % span favours no value. For lo = 1
// and hi = 120, span is 120 and limit is 4294967280, so only the top 16 values are rejected. The
// span is computed in 64 bits so that hi - lo cannot overflow int. A range of one value, or an
// empty one, gives lo.
int Rng::range(int lo, int hi) {
    if (hi <= lo)
        return lo;
    const std::uint64_t span = std::uint64_t(hi) - std::uint64_t(lo) + 1;
    const std::uint64_t limit = (std::uint64_t(1) << 32) / span * span;
    std::uint64_t x;
    do
        x = next();
    while (x >= limit);
    return lo + int(x % span);
}

// For each position index, gives the first mark that shows it, searching drawings in order and the
// marks within each. A position drawn twice (a fastener that layout duplicates) keeps its earlier
// mark, and a position with no mark stays null. The pointers point into d's drawings and are
// usable only while those stay unchanged.
std::vector<const Mark*> firstMarks(const Device& d) {
    std::vector<const Mark*> first(d.positions.size(), nullptr);
    for (const Drawing& dr : d.drawings)
        for (const Mark& m : dr.marks)
            if (!first[size_t(m.position)])
                first[size_t(m.position)] = &m;
    return first;
}

// Collects a group and every group below it, breadth first. out grows while it is being walked, so
// the loop uses an index rather than iterators that push_back could invalidate. With groupTree,
// subtree(2) yields 2, 5, 6, 7, 8, 13, 14, 15, 16. The id check skips a group that lists itself as
// its own parent.
std::vector<int> Catalogue::subtree(int id) const {
    std::vector<int> out{id};
    for (size_t i = 0; i < out.size(); ++i)
        for (const Group& g : groups)
            if (g.parent == out[i] && g.id != out[i])
                out.push_back(g.id);
    return out;
}

namespace {

// Text formatting without the C locale's decimal separator: every number is written from integers.
template <class... A> std::string fmt(const char* f, A... a) {
    // snprintf cuts off output beyond 511 characters and always ends the buffer with a terminator.
    char buf[512];
    std::snprintf(buf, sizeof buf, f, a...);
    return buf;
}

// Writes a count of tenths as a decimal: 345 gives "34.5" and 7 gives "0.7".
std::string tenths(int v) {
    return fmt("%d.%d", v / 10, v % 10);
}

// One row of the categories table. A row's position in the table is its CategoryId, and parts keep
// that index as their category.
struct Category {
    const char* key;
    Shape shape;
    int codeBase;           // first four digits of the codes
    int weight;             // share of the parts table
    int priceMin, priceMax; // cents
    int producer;           // usual producer
    std::vector<const char*> names;
    const char* tech; // with one %d
    // Inclusive bounds of the number filled into tech, drawn with Rng::range.
    int techLo, techHi;
};

// Names the rows of categories() by position, so the enumerators must stay in the same order as
// the table's rows.
enum CategoryId {
    HeatingElement,
    ThermostatC,
    CutOut,
    KnobC,
    SwitchC,
    LampC,
    Cord,
    Housing,
    GrilleC,
    BracketC,
    FootC,
    WheelC,
    ScrewC,
    NutC,
    WasherC,
    FanC,
    MotorC,
    BoardC,
    SensorC,
    ValveC,
    BurnerC,
    IgniterC,
    HoseC,
    ReflectorC,
    TubeC,
    TankC,
    PumpC,
    GasketC,
    FinBlock,
    CategoryCount
};

const std::vector<Category>& categories() {
    // Built once, on the first call. The weights add up to 90. Code bases step by 100 from 1100 to
    // 3900, so each category's 100 blocks of 1000 codes end where the next category begins.
    static const std::vector<Category> c = {
        {"element",
         Shape::Coil,
         1100,
         9,
         1800,
         8900,
         1,
         {"Heating element 500 W", "Heating element 750 W", "Heating element 1000 W",
          "Heating element 1250 W", "Heating element 1500 W", "Heating element 2000 W",
          "Finned heating element 1000 W", "Tubular heating element 800 W", "Ceramic PTC element 1800 W"},
         "230 V ~ 50 Hz; length %d mm; stainless steel sheath",
         180,
         640},
        {"thermostat",
         Shape::Thermostat,
         1200,
         5,
         900,
         4500,
         6,
         {"Capillary thermostat 16 A", "Bimetal thermostat 10 A", "Electronic thermostat module",
          "Room thermostat 5-35 °C", "Frost protection thermostat"},
         "Range 5-35 °C; contacts 16 A / 250 V; shaft %d mm",
         18,
         32},
        {"cutout",
         Shape::Sensor,
         1300,
         4,
         250,
         1200,
         6,
         {"Thermal cut-out 85 °C", "Thermal fuse 125 °C", "Safety limiter 90 °C",
          "Overheat cut-out with reset"},
         "Opening temperature %d °C; 16 A / 250 V",
         70,
         140},
        {"knob",
         Shape::Knob,
         1400,
         4,
         120,
         650,
         2,
         {"Thermostat knob", "Power selector knob", "Timer knob", "Knob with indicator", "Control knob grey"},
         "D-shaft 6 mm; diameter %d mm; heat-resistant plastic",
         24,
         42},
        {"switch",
         Shape::Switch,
         1500,
         4,
         300,
         1500,
         6,
         {"Rocker switch 2-pole", "Illuminated rocker switch", "Power selector switch 3-step",
          "Tilt safety switch", "Push-button switch"},
         "16 A / 250 V; %d positions",
         2,
         4},
        {"lamp",
         Shape::Lamp,
         1600,
         2,
         90,
         400,
         6,
         {"Pilot lamp red", "Pilot lamp green", "Neon indicator 230 V", "LED indicator"},
         "230 V; panel hole %d mm",
         8,
         14},
        {"cord",
         Shape::Cable,
         1700,
         3,
         450,
         1800,
         9,
         {"Power cord 1.5 m with plug", "Power cord 1.8 m H05VV-F 3G1", "Power cord 2 m with angle plug",
          "Mains lead 3 m 3G1.5", "Connection lead 5-core"},
         "Length %d cm; rubber insulation",
         120,
         500},
        {"housing",
         Shape::Panel,
         1800,
         8,
         1500,
         12000,
         1,
         {"Front panel", "Rear cover", "Side cover left", "Side cover right", "Top cover",
          "Control panel cover", "Base plate", "Casing complete"},
         "Powder-coated steel sheet %d/10 mm",
         6,
         12},
        {"grille",
         Shape::Grille,
         1900,
         4,
         400,
         2500,
         1,
         {"Air outlet grille", "Air inlet grille", "Protective grille", "Front guard", "Outlet louvre"},
         "Width %d mm; chrome-plated wire",
         120,
         600},
        {"bracket",
         Shape::Bracket,
         2000,
         4,
         150,
         900,
         8,
         {"Wall mounting bracket", "Mounting bracket upper", "Element bracket", "Support bracket",
          "Motor bracket"},
         "Galvanised steel %d/10 mm",
         10,
         25},
        {"foot",
         Shape::Foot,
         2100,
         3,
         200,
         1500,
         1,
         {"Foot stand left", "Foot stand right", "Rubber foot", "Stand set", "Base frame"},
         "Height %d mm",
         20,
         90},
        {"wheel",
         Shape::Wheel,
         2200,
         3,
         250,
         2400,
         8,
         {"Castor wheel 40 mm", "Castor wheel with brake", "Transport wheel 200 mm", "Wheel axle"},
         "Load %d kg per wheel",
         10,
         60},
        {"screw",
         Shape::Screw,
         2300,
         2,
         5,
         60,
         8,
         {"Screw M4x10", "Screw M4x16", "Screw M5x12", "Self-tapping screw 3.5x13", "Screw ST4.2x9.5",
          "Screw M6x20"},
         "Steel 8.8, zinc plated; length %d mm",
         8,
         30},
        {"nut",
         Shape::Nut,
         2400,
         1,
         5,
         40,
         8,
         {"Nut M4", "Nut M5", "Lock nut M6", "Cap nut M5"},
         "Steel, zinc plated; width across flats %d mm",
         7,
         10},
        {"washer",
         Shape::Washer,
         2500,
         1,
         3,
         25,
         8,
         {"Washer 4.3 mm", "Washer 5.3 mm", "Spring washer 6 mm", "Fibre washer"},
         "Outer diameter %d mm",
         8,
         18},
        {"fan",
         Shape::Fan,
         2600,
         3,
         600,
         4500,
         3,
         {"Fan blade 120 mm", "Fan impeller 150 mm", "Axial fan 250 mm", "Tangential fan 180 mm",
          "Fan guard"},
         "Diameter %d mm; glass-fibre reinforced",
         100,
         320},
        {"motor",
         Shape::Motor,
         2700,
         3,
         1800,
         9500,
         3,
         {"Fan motor 25 W", "Fan motor 40 W", "Shaded-pole motor 18 W", "Blower motor 120 W",
          "Burner motor 90 W"},
         "230 V ~ 50 Hz; %d rpm",
         1200,
         2800},
        {"board",
         Shape::Board,
         2800,
         3,
         2500,
         15000,
         6,
         {"Control board", "Display board", "Relay board", "Ignition control unit", "Timer module 24 h"},
         "230 V; fuse T%d A",
         1,
         4},
        {"sensor",
         Shape::Sensor,
         2900,
         2,
         300,
         2200,
         6,
         {"Temperature sensor NTC 10k", "Room sensor", "Overheat sensor", "Flame sensor (photocell)"},
         "Cable length %d mm",
         150,
         900},
        {"valve",
         Shape::Valve,
         3000,
         3,
         1500,
         7500,
         10,
         {"Gas valve 3-position", "Safety gas valve", "Pressure regulator 30 mbar", "Gas regulator 37 mbar",
          "Solenoid valve"},
         "Connection G 1/4; max. %d mbar",
         30,
         50},
        {"burner",
         Shape::Burner,
         3100,
         3,
         2000,
         16000,
         10,
         {"Burner head", "Catalytic panel", "Ceramic burner plate", "Pilot burner", "Combustion chamber"},
         "Output %d kW",
         2,
         30},
        {"igniter",
         Shape::Igniter,
         3200,
         2,
         300,
         1800,
         10,
         {"Piezo igniter", "Ignition electrode", "Thermocouple 600 mm", "Spark electrode set",
          "Ignition cable"},
         "Length %d mm",
         60,
         600},
        {"hose",
         Shape::Hose,
         3300,
         2,
         400,
         1500,
         10,
         {"Gas hose 1.5 m", "Fuel hose 0.5 m", "Drain hose", "Flexible gas pipe"},
         "Length %d cm",
         40,
         200},
        {"reflector",
         Shape::Reflector,
         3400,
         2,
         800,
         3500,
         4,
         {"Reflector", "Polished reflector 400 mm", "Heat shield", "Reflector mirror"},
         "Polished aluminium; length %d mm",
         250,
         800},
        {"tube",
         Shape::Tube,
         3500,
         2,
         500,
         2800,
         4,
         {"Quartz tube 400 W", "Quartz tube 600 W", "Halogen tube 1200 W", "Carbon tube 900 W"},
         "Length %d mm; R7s caps",
         180,
         420},
        {"tank",
         Shape::Tank,
         3600,
         2,
         900,
         25000,
         7,
         {"Fuel tank 40 l", "Fuel tank 65 l", "Tank cap", "Fuel filter", "Fuel level gauge"},
         "Capacity %d l",
         20,
         80},
        {"pump",
         Shape::Pump,
         3700,
         2,
         1500,
         14000,
         7,
         {"Fuel pump", "Air pump", "Fuel nozzle 0.6 GPH", "Pump coupling", "Compressor head"},
         "Pressure %d/10 bar",
         4,
         12},
        {"gasket",
         Shape::Gasket,
         3800,
         2,
         50,
         900,
         5,
         {"Gasket", "O-ring 20x2", "Seal", "Combustion chamber seal", "Door seal"},
         "Silicone; inner diameter %d mm",
         10,
         120},
        {"fins",
         Shape::Fins,
         3900,
         2,
         4000,
         19000,
         5,
         {"Fin block 7 fins", "Fin block 9 fins", "Fin block 11 fins", "Fin block 13 fins"},
         "Filled with %d/10 l thermal oil",
         15,
         40},
    };
    return c;
}

const std::vector<const char*>& producerNames() {
    // makeProducers gives each producer an id from its place here, starting at 1. The orphan
    // part's producer id is one past the last.
    static const std::vector<const char*> p = {
        "Thermotec GmbH",  "Elektra Components", "Ventaro Fans",    "Calora S.p.A.", "Nordheat AB",
        "Emerix Controls", "Polterm Sp. z o.o.", "Ferro Fasteners", "Kabelwerk Süd", "Gasmatic Ltd",
    };
    return p;
}

// The group tree, parents before children, so that listing the groups by parent id places every
// group under its parent.
const std::vector<Group>& groupTree() {
    // Every family's groupId names one of these groups. The root has parent 0, and no group has 0
    // as its id.
    static const std::vector<Group> g = {
        {1, 0, "Heaters"},
        {2, 1, "Electric heaters"},
        {3, 1, "Gas heaters"},
        {4, 1, "Oil and diesel heaters"},
        {5, 2, "Convection heaters"},
        {6, 2, "Oil-filled radiators"},
        {7, 2, "Fan heaters"},
        {8, 2, "Infrared heaters"},
        {9, 3, "Catalytic heaters"},
        {10, 3, "Patio heaters"},
        {11, 4, "Direct oil heaters"},
        {12, 4, "Indirect oil heaters"},
        {13, 5, "Wall-mounted convectors"},
        {14, 5, "Free-standing convectors"},
        {15, 7, "Ceramic fan heaters"},
        {16, 7, "Industrial fan heaters"},
    };
    return g;
}

// Rating tells specs how a model number turns into watts. Supply chooses which supply rows the
// specs get.
enum class Rating { Watts, KiloWatts, Fins };
enum class Supply { Mains, ThreePhase, Gas, Oil };

// One device family. Devices cycle through the families, and each drawing walks round cats to
// choose the categories of its positions.
struct Family {
    const char* name;
    const char* prefix;
    int first, step; // model numbers
    Rating rating;
    Supply supply;
    int groupId;
    DeviceStyle style;
    std::vector<int> cats; // part categories, roughly in exploded order
};

const std::vector<Family>& families() {
    static const std::vector<Family> f = {
        {"Convection heater",
         "CH",
         2000,
         500,
         Rating::Watts,
         Supply::Mains,
         13,
         DeviceStyle::Convector,
         {Housing, GrilleC, HeatingElement, BracketC, ThermostatC, KnobC, SwitchC, LampC, CutOut, Cord,
          Housing, ScrewC}},
        {"Convector heater",
         "CF",
         1500,
         500,
         Rating::Watts,
         Supply::Mains,
         14,
         DeviceStyle::Convector,
         {Housing, HeatingElement, FanC, MotorC, ThermostatC, KnobC, SwitchC, FootC, Cord, BoardC, CutOut,
          ScrewC}},
        {"Oil-filled radiator",
         "OR",
         7,
         2,
         Rating::Fins,
         Supply::Mains,
         6,
         DeviceStyle::Radiator,
         {FinBlock, HeatingElement, ThermostatC, KnobC, SwitchC, LampC, WheelC, FootC, Cord, GasketC, Housing,
          NutC}},
        {"Ceramic fan heater",
         "FC",
         1200,
         300,
         Rating::Watts,
         Supply::Mains,
         15,
         DeviceStyle::FanHeater,
         {Housing, GrilleC, HeatingElement, FanC, MotorC, ThermostatC, KnobC, SwitchC, CutOut, Cord, ScrewC}},
        {"Industrial fan heater",
         "FI",
         3,
         2,
         Rating::KiloWatts,
         Supply::ThreePhase,
         16,
         DeviceStyle::FanHeater,
         {Housing, GrilleC, HeatingElement, FanC, MotorC, ThermostatC, SwitchC, CutOut, BoardC, Cord, FootC,
          BracketC, ScrewC}},
        {"Quartz infrared heater",
         "IR",
         800,
         400,
         Rating::Watts,
         Supply::Mains,
         8,
         DeviceStyle::Infrared,
         {Housing, ReflectorC, TubeC, GrilleC, SwitchC, LampC, BracketC, Cord, CutOut, ScrewC}},
        {"Catalytic gas heater",
         "GC",
         2000,
         1000,
         Rating::Watts,
         Supply::Gas,
         9,
         DeviceStyle::GasCabinet,
         {Housing, BurnerC, ValveC, IgniterC, HoseC, KnobC, WheelC, SensorC, Housing, ScrewC}},
        {"Patio gas heater",
         "PH",
         9,
         2,
         Rating::KiloWatts,
         Supply::Gas,
         10,
         DeviceStyle::Patio,
         {ReflectorC, BurnerC, GrilleC, ValveC, IgniterC, HoseC, KnobC, Housing, FootC, WheelC, ScrewC}},
        {"Diesel heater",
         "DH",
         10,
         10,
         Rating::KiloWatts,
         Supply::Oil,
         11,
         DeviceStyle::Diesel,
         {TankC, PumpC, MotorC, FanC, BurnerC, IgniterC, SensorC, BoardC, HoseC, WheelC, Housing, ScrewC}},
        {"Indirect oil heater",
         "DI",
         20,
         10,
         Rating::KiloWatts,
         Supply::Oil,
         12,
         DeviceStyle::Diesel,
         {TankC, BurnerC, PumpC, MotorC, FanC, ValveC, IgniterC, BoardC, SensorC, GasketC, WheelC, Housing,
          ScrewC}},
    };
    return f;
}

// A part that cannot be ordered. It gets no category, price or photo, and its codes repeat, so
// codes in the parts table are not unique.
struct PlaceholderDef {
    const char* code;
    const char* description;
    Shape shape;
    const char* remarks;
};

const std::vector<PlaceholderDef>& placeholders() {
    static const std::vector<PlaceholderDef> p = {
        {"N/A", "Housing frame (not supplied separately)", Shape::Panel, "Not available as a spare part."},
        {"S/R", "Screw set - see service kit", Shape::Screw, "Supplied with the service kit only."},
        {"N/A", "Rating plate", Shape::Plate, "Not available as a spare part."},
        {"S/R", "Wiring harness - service replacement", Shape::Cable, "Exchanged by the service only."},
        {"N/A", "Rivet set (factory fitted)", Shape::Screw, "Not available as a spare part."},
        {"S/R", "Insulation set - service replacement", Shape::Gasket, "Exchanged by the service only."},
    };
    return p;
}

const std::vector<const char*>& remarkTexts() {
    // Three entries are empty, so pick can leave a part without remarks.
    static const std::vector<const char*> r = {
        "",
        "",
        "",
        "Original spare part.",
        "Check the type plate of the device before ordering.",
        "Sold per piece.",
        "Fit with the power cord disconnected.",
        "Packed in pairs.",
        "Installation by a qualified electrician.",
        "Replace together with the gasket.",
    };
    return r;
}

// Nominal outline sizes in drawing pixels.
void nominalSize(Shape s, int& w, int& h) {
    // Shapes without a case keep the 80 by 60 default. layout scales these sizes to fit each slot.
    w = 80;
    h = 60;
    switch (s) {
    case Shape::Panel:
        w = 170;
        h = 120;
        break;
    case Shape::Grille:
        w = 150;
        h = 90;
        break;
    case Shape::Fins:
        w = 180;
        h = 120;
        break;
    case Shape::Coil:
        w = 180;
        h = 40;
        break;
    case Shape::Thermostat:
        w = 70;
        h = 54;
        break;
    case Shape::Knob:
        w = 42;
        h = 42;
        break;
    case Shape::Switch:
        w = 46;
        h = 32;
        break;
    case Shape::Lamp:
        w = 26;
        h = 26;
        break;
    case Shape::Cable:
        w = 160;
        h = 40;
        break;
    case Shape::Bracket:
        w = 76;
        h = 62;
        break;
    case Shape::Foot:
        w = 96;
        h = 40;
        break;
    case Shape::Wheel:
        w = 54;
        h = 54;
        break;
    case Shape::Screw:
        w = 18;
        h = 50;
        break;
    case Shape::Nut:
        w = 30;
        h = 30;
        break;
    case Shape::Washer:
        w = 32;
        h = 32;
        break;
    case Shape::Fan:
        w = 96;
        h = 96;
        break;
    case Shape::Motor:
        w = 86;
        h = 66;
        break;
    case Shape::Board:
        w = 116;
        h = 74;
        break;
    case Shape::Sensor:
        w = 64;
        h = 22;
        break;
    case Shape::Valve:
        w = 74;
        h = 58;
        break;
    case Shape::Burner:
        w = 130;
        h = 64;
        break;
    case Shape::Igniter:
        w = 64;
        h = 24;
        break;
    case Shape::Hose:
        w = 150;
        h = 44;
        break;
    case Shape::Reflector:
        w = 160;
        h = 74;
        break;
    case Shape::Tube:
        w = 180;
        h = 24;
        break;
    case Shape::Tank:
        w = 170;
        h = 104;
        break;
    case Shape::Pump:
        w = 84;
        h = 62;
        break;
    case Shape::Gasket:
        w = 84;
        h = 54;
        break;
    case Shape::Plate:
        w = 90;
        h = 50;
        break;
    }
}

// Codes a category has from its base on; as many again lie 5000 above the base.
constexpr int CodesInRange = 100000;

// Fasteners are shared: partFor draws them from the first six parts of their category instead of
// going round the whole category.
bool isFastener(int cat) {
    return cat == ScrewC || cat == NutC || cat == WasherC;
}

} // namespace

// Builds the catalogue in two phases. buildParts fills producers, groups and parts, together with
// the lookup state that devices need. nextDevice then builds the devices one by one from that
// state, with every random choice taken from rng_.
class CatalogueBuilder {
public:
    CatalogueBuilder(const CatalogueSize& size, std::uint32_t seed) : size_(size), rng_(seed) {}

    // Everything but the devices.
    void buildParts() {
        // Producers come first, because makeParts draws producer ids from their count.
        makeProducers();
        cat_.groups = groupTree();
        makeParts();
    }
    Catalogue& catalogue() { return cat_; }

    // The next device, in the order of their ids; false after the last.
    bool nextDevice(Device& out) {
        // Device k always gets id k + 1, and the builder never rewinds.
        if (nextDevice_ >= size_.devices)
            return false;
        out = makeDevice(nextDevice_++);
        return true;
    }

private:
    void makeProducers() {
        int id = 1;
        for (const char* n : producerNames())
            cat_.producers.push_back({id++, n});
    }

    // Codes rise within a category: the first lands 1 to 120 in, and each later one 1 or 2
    // further. With base 1400, counter 57 gives "1400.057", counter 1234 gives "1401.234", and
    // counter 100500 gives block 5000 and "6400.500". Codes past the first range stay between base
    // + 5000 and base + 5099, clear of every category's first range.
    std::string nextCode(int category) {
        const Category& c = categories()[size_t(category)];
        int& counter = codeCounter_[size_t(category)];
        counter += counter == 0 ? rng_.range(1, 120) : rng_.range(1, 2);
        // Counter 199999 is the last one that fits: it gives block 5099, ending in 999.
        if (counter > 2 * CodesInRange - 1)
            throw std::invalid_argument("too many parts for the code range of one category");
        // A category's codes begin at its base; a large catalogue goes on 5000 above it, where no
        // category begins.
        const int block = counter < CodesInRange ? counter / 1000 : 5000 + (counter - CodesInRange) / 1000;
        return fmt("%04d.%03d", c.codeBase + block, counter % 1000);
    }

    void makeParts() {
        const auto& cats = categories();
        const int placeholderCount = int(placeholders().size());
        // CatalogueStream requires at least 40 parts, so at least 34 are regular. That is enough
        // for the first 29 to give each category one part, so byCategory_ has no empty list for
        // partFor and the orphan choice to index into.
        const int regular = size_.parts - placeholderCount;
        codeCounter_.assign(cats.size(), 0);
        int totalWeight = 0;
        for (const Category& c : cats)
            totalWeight += c.weight;

        std::vector<Part> regularParts;
        regularParts.reserve(size_t(regular));
        for (int i = 0; i < regular; ++i) {
            int category = 0;
            if (i < int(cats.size())) {
                category = i; // every category has at least one part
            } else {
                // Weighted choice: w falls in 0..89, and the loop subtracts weights until w lies
                // inside one of them. w = 10 passes the element's 9 and ends in thermostat with w
                // = 1, while w = 0..8 stays in element.
                int w = rng_.range(0, totalWeight - 1);
                while (w >= cats[size_t(category)].weight)
                    w -= cats[size_t(category)].weight, ++category;
            }
            const Category& c = cats[size_t(category)];
            Part p;
            p.category = category;
            p.shape = c.shape;
            p.code = nextCode(category);
            p.description = rng_.pick(c.names);
            if (rng_.chance(88)) {
                int cents = rng_.range(c.priceMin, c.priceMax);
                // Prices above 100 cents round down to a multiple of 5, so 1237 becomes 1235.
                // Every priceMin above 100 is a multiple of 5, so the result never drops below it.
                if (cents > 100)
                    cents -= cents % 5;
                p.priceCents = cents;
            }
            // Either the category's usual producer or any id from 1 to the producer count.
            p.producerId = rng_.chance(70) ? c.producer : rng_.range(1, int(cat_.producers.size()));
            p.techData = fmt(c.tech, rng_.range(c.techLo, c.techHi));
            p.remarks = rng_.pick(remarkTexts());
            if (rng_.chance(85))
                p.photo = p.code + ".jpg";
            regularParts.push_back(std::move(p));
        }

        // Placeholders spread evenly through the table.
        cat_.parts.reserve(size_t(size_.parts));
        size_t next = 0;
        for (int k = 0; k < placeholderCount; ++k) {
            // The k-th placeholder goes after regular * (k + 1) / 7 regular parts. With 34 regular
            // parts, that is after 4, 9, 14, 19, 24 and 29 of them, which gives placeholder ids 5,
            // 11, 17, 23, 29 and 35.
            const size_t at = size_t(regular) * size_t(k + 1) / size_t(placeholderCount + 1);
            while (next < at)
                cat_.parts.push_back(std::move(regularParts[next++]));
            const PlaceholderDef& d = placeholders()[size_t(k)];
            Part p;
            p.code = d.code;
            p.description = d.description;
            p.shape = d.shape;
            p.producerId = 1;
            p.techData = "-";
            p.remarks = d.remarks;
            // The id is taken before the push, so it matches the index + 1 that the id loop below
            // assigns.
            placeholderIds_.push_back(int(cat_.parts.size()) + 1);
            cat_.parts.push_back(std::move(p));
        }
        while (next < regularParts.size())
            cat_.parts.push_back(std::move(regularParts[next++]));
        // Ids equal index + 1, so cat_.parts[id - 1] is the part with that id, which the lookups
        // below rely on.
        for (size_t i = 0; i < cat_.parts.size(); ++i)
            cat_.parts[i].id = int(i) + 1;

        byCategory_.assign(cats.size(), {});
        // Each category's list holds its part ids in table order, and so in rising order. Only
        // parts with a category of 0 or more are listed.
        for (const Part& p : cat_.parts)
            if (p.category >= 0)
                byCategory_[size_t(p.category)].push_back(p.id);
        cursor_.assign(cats.size(), 0);

        // The one part whose producer is missing: a knob that its producer no longer lists.
        const std::vector<int>& knobs = byCategory_[KnobC];
        // Picks the second knob when there are two or more, otherwise the only one. Its producer
        // id is one past the last producer, so it matches none.
        Part& orphan = cat_.parts[size_t((knobs.size() > 1 ? knobs[1] : knobs[0]) - 1)];
        orphan.producerId = int(cat_.producers.size()) + 1;
        orphan.remarks = "Discontinued by the producer.";
        cat_.partWithoutProducer = orphan.id;

        // Replacement codes: about one part in 25 is replaced by another part of its category. A
        // replacing part is never replaced itself, so there are no chains.
        std::vector<char> replaced(cat_.parts.size() + 1, 0), target(cat_.parts.size() + 1, 0);
        // replaced and target are indexed by part id. The loop skips parts that are already a
        // target, the orphan, and parts for which chance(4) fails, and the orphan is never chosen
        // as a target either. A part that has been replaced is never picked as a target, and a
        // target is never replaced later, so no chains form. Several parts can still share one
        // target.
        for (Part& p : cat_.parts) {
            if (p.category < 0 || p.id == cat_.partWithoutProducer || target[size_t(p.id)] || !rng_.chance(4))
                continue;
            const std::vector<int>& same = byCategory_[size_t(p.category)];
            // A category with a single part has nothing to replace it with.
            if (same.size() < 2)
                continue;
            // Up to eight draws. If every draw hits the part itself, a replaced part or the
            // orphan, the part stays unreplaced.
            for (int attempt = 0; attempt < 8; ++attempt) {
                const int t = rng_.pick(same);
                if (t == p.id || replaced[size_t(t)] || t == cat_.partWithoutProducer)
                    continue;
                p.scode = cat_.parts[size_t(t - 1)].code;
                p.remarks = "Replaced by " + p.scode + ".";
                replaced[size_t(p.id)] = 1;
                target[size_t(t)] = 1;
                break;
            }
        }
    }

    // The next part of a category for a new position: fasteners come from a few shared parts,
    // everything else goes round the category so that most parts end up on some device.
    int partFor(int category) {
        // cursor_ persists across devices. With three knobs, successive calls give the first,
        // second and third knob, then the first again, however the calls are spread over devices.
        const std::vector<int>& list = byCategory_[size_t(category)];
        if (isFastener(category))
            return list[size_t(rng_.range(0, std::min<int>(int(list.size()), 6) - 1))];
        size_t& c = cursor_[size_t(category)];
        const int id = list[c % list.size()];
        ++c;
        return id;
    }

    Device makeDevice(int k) {
        const auto& fams = families();
        // Drawing sizes in pixels and, for each size, the inclusive range of position counts drawn
        // on it; both tables are indexed by sz.
        static const int sizes[4][2] = {{700, 500}, {900, 640}, {1100, 780}, {1400, 1000}};
        static const int counts[4][2] = {{6, 10}, {8, 13}, {10, 16}, {12, 20}};
        static const std::vector<const char*> qualifiers = {" (left)", " (right)", " (upper)", " (lower)",
                                                            ", complete"};
        // Devices cycle through the ten families, and variant counts how often the family has come
        // round. For k = 23, family 3 (FC, first 1200, step 300) with variant 2 gives "FC-1800".
        // For k = 63, variant 6 wraps the number back to 1200 and adds " S1", giving "FC-1200 S1"
        // and files named "fc-1200_s1".
        const Family& f = fams[size_t(k) % fams.size()];
        const int variant = k / int(fams.size());
        Device d;
        d.id = k + 1;
        d.groupId = f.groupId;
        d.style = f.style;
        const int number = f.first + f.step * (variant % 6);
        d.model = fmt("%s-%d", f.prefix, number);
        if (variant >= 6)
            d.model += fmt(" S%d", variant / 6);
        d.description = std::string(f.name) + " " + d.model;
        std::string file = d.model;
        for (char& ch : file)
            ch = ch == ' ' ? '_' : char(std::tolower(static_cast<unsigned char>(ch)));
        d.photo = file + ".jpg";
        d.specs = specs(f, number);

        const int drawings = rng_.range(1, 4);
        for (int n = 0; n < drawings; ++n) {
            // The first device's first drawing always takes the largest size.
            const int sz = (k == 0 && n == 0) ? 3 : rng_.range(0, 3);
            Drawing dr;
            dr.file = fmt("%s_%d.jpg", file.c_str(), n + 1);
            dr.width = sizes[sz][0];
            dr.height = sizes[sz][1];
            const int count = rng_.range(counts[sz][0], counts[sz][1]);
            // Positions of this drawing: the family's parts in exploded order, a fastener now and
            // then, and on the first drawing sometimes a part that cannot be ordered.
            std::vector<int> newPositions;
            for (int i = 0; i < count; ++i) {
                // Each drawing starts five categories further round the family's list. With 12
                // categories, drawing 1 begins at the sixth and wraps past the end.
                int category = f.cats[size_t(n * 5 + i) % f.cats.size()];
                if (rng_.chance(10))
                    category = rng_.pick(std::vector<int>{ScrewC, NutC, WasherC});
                Position pos;
                // Position numbers run on across all of the device's drawings rather than
                // restarting for each drawing.
                pos.number = int(d.positions.size()) + 1;
                pos.partId = partFor(category);
                pos.drawing = n;
                newPositions.push_back(int(d.positions.size()));
                d.positions.push_back(pos);
            }
            // Only the first drawing can get a placeholder position.
            if (n == 0 && rng_.chance(35)) {
                Position pos;
                pos.number = int(d.positions.size()) + 1;
                pos.partId = rng_.pick(placeholderIds_);
                pos.drawing = n;
                newPositions.push_back(int(d.positions.size()));
                d.positions.push_back(pos);
            }
            for (int idx : newPositions) {
                Position& pos = d.positions[size_t(idx)];
                pos.description = cat_.part(pos.partId).description;
                if (rng_.chance(12))
                    pos.description += rng_.pick(qualifiers);
            }
            // layout reads the new positions' parts through d, so the positions must already be in
            // d.
            layout(dr, d, newPositions);
            d.drawings.push_back(std::move(dr));
        }
        return d;
    }

    // Places the outlines of a drawing's positions along up to three dashed axes, with the balloons
    // alternately above and below the axis, inside the band of their own axis so that no two balloons
    // overlap. Small fasteners now and then appear twice with the same balloon number.
    void layout(Drawing& dr, const Device& d, const std::vector<int>& positions) {
        // The axes lie between top and bottom, which leaves 90 pixels at the foot. For a 700 by
        // 500 drawing: axisLen is 600, perRow is 7 and r is 13.
        const int margin = 50, top = 50, bottom = dr.height - 90;
        dr.axisLeft = margin;
        dr.axisRight = dr.width - margin;
        const int axisLen = dr.axisRight - dr.axisLeft;
        const int perRow = std::max(4, axisLen / 85);
        const int r = dr.width >= 1000 ? 15 : 13;

        std::vector<int> slots(positions.begin(), positions.end());
        for (int idx : positions) {
            const Part& p = cat_.part(d.positions[size_t(idx)].partId);
            // A fastener may be inserted a second time at a random slot while the slots stay below
            // three rows' worth. Both copies carry the same position index, and so the same
            // balloon number.
            if ((p.shape == Shape::Screw || p.shape == Shape::Nut || p.shape == Shape::Washer) &&
                int(slots.size()) < 3 * perRow && rng_.chance(50))
                slots.insert(slots.begin() + rng_.range(0, int(slots.size())), idx);
        }
        const int total = int(slots.size());
        // About six outlines to an axis, more where the drawing is narrow.
        const int rows = std::clamp(std::max((total + perRow - 1) / perRow, (total + 3) / 6), 1, 3);
        const int rowH = (bottom - top) / rows;
        const int half = rowH / 2;

        int s = 0;
        for (int row = 0; row < rows; ++row) {
            const int axisY = top + rowH * row + half;
            dr.axes.push_back(axisY);
            // Spare slots go to the first rows, so 11 slots in 2 rows give 6 and 5.
            const int inRow = total / rows + (row < total % rows ? 1 : 0);
            const double slotW = double(axisLen) / inRow;
            for (int j = 0; j < inRow; ++j, ++s) {
                const int idx = slots[size_t(s)];
                const Part& p = cat_.part(d.positions[size_t(idx)].partId);
                int nw = 80, nh = 60;
                nominalSize(p.shape, nw, nh);
                // maxH keeps an outline clear of its balloons, and small parts are never enlarged.
                // With 5 slots of 120 pixels and maxH 90, a 42 by 42 knob scales by 1.8 to 75 by
                // 75.
                const double maxH = std::min(rowH * 0.5, 2.0 * (half - 2 * r - 9));
                const bool small = p.shape == Shape::Screw || p.shape == Shape::Nut ||
                                   p.shape == Shape::Washer || p.shape == Shape::Lamp;
                const double scale = std::min({small ? 1.0 : 1.8, slotW * 0.75 / nw, maxH / nh});
                const int w = std::max(6, int(nw * scale)), h = std::max(6, int(nh * scale));
                const int cx = dr.axisLeft + int(slotW * (j + 0.5));
                Mark m;
                m.position = idx;
                m.shape = p.shape;
                m.axisY = axisY;
                // The box corners are inclusive, so the box is exactly w wide.
                m.box = {cx - w / 2, axisY - h / 2, cx - w / 2 + w - 1, axisY - h / 2 + h - 1};
                // The balloon sits off the axis by half the outline's height plus a gap, but no
                // further than the band allows. For the knob above this gives min(74, 80) = 74. On
                // the axis at 140 its centre is then at 66 or 214, so the balloon stays between 53
                // and 227.
                const int off = std::min(half - r - 3, h / 2 + 30 + r);
                m.balloonR = r;
                m.balloonX = cx;
                // Sides alternate by the running slot index s across rows, not by j.
                m.balloonY = (s % 2 == 0) ? axisY - off : axisY + off;
                dr.marks.push_back(m);
            }
        }
    }

    std::vector<std::pair<std::string, std::string>> specs(const Family& f, int number) {
        std::vector<std::pair<std::string, std::string>> out;
        int watts = 0;
        switch (f.rating) {
        case Rating::Watts:
            watts = number;
            break;
        case Rating::KiloWatts:
            watts = number * 1000;
            break;
        case Rating::Fins:
            // Turns a fin count into watts, rounded to the nearest 50: 9 fins give (1980 + 25) /
            // 50 * 50 = 2000 W, and 7 fins give 1550 W.
            watts = (number * 220 + 25) / 50 * 50;
            break;
        }
        const bool burnsFuel = f.supply == Supply::Gas || f.supply == Supply::Oil;
        // Fuel-burning devices and those of 3000 W or more show kilowatts to one decimal. 9000 W
        // gives "9.0 kW" and a 2000 W gas heater "2.0 kW", while a 2000 W electric one shows "2000
        // W".
        out.emplace_back(burnsFuel ? "Heat output" : "Rated power",
                         watts >= 3000 || burnsFuel ? tenths(watts / 100) + " kW" : fmt("%d W", watts));
        if (f.rating == Rating::Fins)
            out.emplace_back("Number of fins", fmt("%d", number));
        switch (f.supply) {
        case Supply::Mains:
            out.emplace_back("Supply voltage", "230 V ~ 50 Hz");
            out.emplace_back("Heating levels",
                             fmt("%d / %d / %d W", watts * 3 / 8 / 50 * 50, watts * 5 / 8 / 50 * 50, watts));
            break;
        case Supply::ThreePhase:
            out.emplace_back("Supply voltage", "400 V 3N ~ 50 Hz");
            out.emplace_back("Air flow", fmt("%d m3/h", watts / 1000 * 60 + 200));
            break;
        case Supply::Gas:
            out.emplace_back("Gas type", "Propane-butane (LPG)");
            out.emplace_back("Gas pressure", rng_.chance(50) ? "30 mbar" : "37 mbar");
            // A 2000 W heater burns 146 g/h.
            out.emplace_back("Gas consumption", fmt("%d g/h", watts * 73 / 1000));
            break;
        case Supply::Oil:
            out.emplace_back("Supply voltage", "230 V ~ 50 Hz");
            out.emplace_back("Fuel", "Diesel oil / heating oil");
            // Counts whole kilowatts only: 10000 W gives 10 * 95 / 100 = 9 tenths, that is "0.9
            // l/h", with a 30 l tank and 400 m3/h of air flow.
            out.emplace_back("Fuel consumption", tenths(watts / 1000 * 95 / 100) + " l/h");
            out.emplace_back("Tank capacity", fmt("%d l", 20 + watts / 1000));
            out.emplace_back("Air flow", fmt("%d m3/h", watts / 1000 * 30 + 100));
            break;
        }
        if (f.supply == Supply::Mains || f.supply == Supply::ThreePhase)
            out.emplace_back("Thermostat", rng_.chance(50) ? "Mechanical, 5-35 °C" : "Electronic, 5-35 °C");
        out.emplace_back("Heated area", fmt("up to %d m2", std::max(8, watts / 100)));
        int w = 0, h = 0, dpt = 0;
        switch (f.style) {
        case DeviceStyle::Convector:
            w = 400 + watts / 5;
            h = 420 + rng_.range(0, 40);
            dpt = 80 + rng_.range(0, 30);
            break;
        case DeviceStyle::Radiator:
            w = 80 * number + 60;
            h = 620 + rng_.range(0, 30);
            dpt = 150;
            break;
        case DeviceStyle::FanHeater:
            w = 180 + watts / 60;
            h = 240 + watts / 80;
            dpt = 140 + watts / 100;
            break;
        case DeviceStyle::Infrared:
            w = 500 + watts / 10;
            h = 110;
            dpt = 90;
            break;
        case DeviceStyle::GasCabinet:
            w = 420;
            h = 720;
            dpt = 380;
            break;
        case DeviceStyle::Patio:
            w = 810;
            h = 2200;
            dpt = 810;
            break;
        case DeviceStyle::Diesel:
            w = 900 + watts / 100;
            h = 420 + watts / 200;
            dpt = 380 + watts / 300;
            break;
        }
        out.emplace_back("Dimensions (W x H x D)", fmt("%d x %d x %d mm", w, h, dpt));
        // w * h / 40000 plus 15 to 60 tenths: an 800 by 440 convector gives 8 plus 15 to 60, so
        // 2.3 to 6.8 kg.
        out.emplace_back("Weight", tenths(w * h / 40000 + rng_.range(15, 60)) + " kg");
        out.emplace_back("Protection class",
                         rng_.pick(std::vector<std::string>{"IP20", "IP21", "IP24", "IPX4"}));
        out.emplace_back(
            "Colour", rng_.pick(std::vector<std::string>{"White (RAL 9016)", "Anthracite", "Silver / black",
                                                         "Stainless steel", "Red / black"}));
        out.emplace_back("Warranty", "24 months");
        return out;
    }

    CatalogueSize size_;
    Rng rng_;
    Catalogue cat_;
    // For each category, the counter of the last code given out; nextCode adds to it.
    std::vector<int> codeCounter_;
    std::vector<std::vector<int>> byCategory_;
    // For each category, how many times partFor has drawn from it; it indexes byCategory_ modulo
    // the list's size.
    std::vector<size_t> cursor_;
    // Ids of the placeholder parts, which only first drawings can use.
    std::vector<int> placeholderIds_;
    // Index of the next device to build.
    int nextDevice_ = 0;
};

// Checks the requested size, then builds producers, groups and parts at once. Devices are built
// only as nextDevice is called.
CatalogueStream::CatalogueStream(const CatalogueSize& size, std::uint32_t seed) {
    if (size.parts < 40)
        throw std::invalid_argument("a catalogue needs at least 40 parts");
    if (size.parts > MaxParts)
        throw std::invalid_argument("a catalogue holds at most " + std::to_string(MaxParts) + " parts");
    if (size.devices < 1)
        throw std::invalid_argument("a catalogue needs at least one device");
    if (size.devices > MaxDevices)
        throw std::invalid_argument("a catalogue holds at most " + std::to_string(MaxDevices) + " devices");
    builder_ = std::make_unique<CatalogueBuilder>(size, seed);
    builder_->buildParts();
}

CatalogueStream::~CatalogueStream() = default;

// The catalogue lives in the builder, so the reference is valid only as long as this stream.
Catalogue& CatalogueStream::catalogue() {
    return builder_->catalogue();
}

bool CatalogueStream::nextDevice(Device& out) {
    return builder_->nextDevice(out);
}

Catalogue buildCatalogue(const CatalogueSize& size, std::uint32_t seed) {
    CatalogueStream stream(size, seed);
    Catalogue& cat = stream.catalogue();
    cat.devices.reserve(size_t(size.devices));
    // nextDevice assigns a whole new device to d, which overwrites the moved-from d.
    for (Device d; stream.nextDevice(d);)
        cat.devices.push_back(std::move(d));
    // cat refers to the builder's member, so the move takes its contents out instead of copying
    // them before the stream, and the builder with it, is destroyed.
    return std::move(cat);
}

} // namespace demo
