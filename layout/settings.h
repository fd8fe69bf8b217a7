// The values that gen_quil.dll keeps beside the layout, and the names the panel and the
// plugin share: each value's name, registry type, range and default, written once here and
// used by the library, the plugin and the panel. Plain C++: the registry itself is read by
// the caller, which hands over what it found.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace layout {

// Sent to the player's window after every stored save, so the plugin reads everything again.
constexpr const char* kConfigMessageName = "QUIL_Config";

// The class of the panel's main window: the plugin's Configure brings an open panel to the front.
constexpr const char* kPanelWindowClass = "Tfvarlo";

// Under HKEY_LOCAL_MACHINE: the panel records its path here when it closes (only when the key
// exists), and the plugin's Configure starts it from there.
constexpr const char* kPanelPathKey = "SOFTWARE\\Vantrel\\QUIL\\QUIL_MP3\\WinAMP";

// Registry value types, by the numbers the registry uses.
enum ValueType : uint32_t { kTypeString = 1, kTypeExpandString = 2, kTypeBinary = 3, kTypeDword = 4 };

// A registry value as read: its type and bytes, or not found.
struct StoredValue {
    bool found = false;
    uint32_t type = 0;
    std::vector<uint8_t> data;
};

// A REG_DWORD value of the plugin's, under the layout's key (HKEY_CURRENT_USER).
struct DwordSetting {
    const char* name;
    int min;
    int max;
    int fallback;  // what a missing value, or one out of range or of another type, counts as
};

constexpr DwordSetting kColumns{"Columns", 8, 40, 16};  // the module's width in characters
constexpr DwordSetting kDelayMultiplier{"DelayMultiplier", 1, 16, 1};  // stretches the module's waits

constexpr DwordSetting kRows{"Rows", 2, 4, 2};  // the module's rows: 2 or 4 (3 counts as the default)

// Which kind of module is connected: the parallel HD44780 on the layout's port, or a serial
// module with the Matrix Orbital command set.
enum ModuleKind : int { kParallelModule = 0, kSerialModule = 1 };
constexpr DwordSetting kModule{"Module", kParallelModule, kSerialModule, kParallelModule};
// The serial module's COM port (REG_SZ, "COM1" ... "COM256"), its baud rate (one of
// kBaudRates) and how long the module is given to be ready after the port opens.
constexpr const char* kSerialPortValue = "SerialPort";
constexpr const char* kDefaultSerialPort = "COM1";
constexpr uint32_t kBaudRates[] = {9600, 19200, 38400, 57600, 115200};
constexpr DwordSetting kBaudRate{"BaudRate", 9600, 115200, 19200};  // and only one of kBaudRates
constexpr DwordSetting kStartupWaitMs{"StartupWaitMs", 0, 10000, 2000};
constexpr int kMaxComPort = 256;
// The serial module's command set: the Matrix Orbital commands (bytes after 0xFE), or the
// Crystalfontz packets (each answered by the module).
enum CommandSet : int { kMatrixOrbital = 0, kCrystalfontzPacket = 1 };
constexpr DwordSetting kCommandSet{"CommandSet", kMatrixOrbital, kCrystalfontzPacket, kMatrixOrbital};

// A COM port's name as the port is opened: "COM1" ... "COM256" in any case, without leading
// zeros, given back in upper case; nullopt for anything else.
std::optional<std::string> SerialPortName(std::string_view text);
bool IsBaudRate(uint32_t rate);  // one of kBaudRates
std::string BaudRatesText();      // "9600, 19200, 38400, 57600 or 115200"
// A stored SerialPort (REG_SZ) as the port is opened; nullopt when missing or unusable.
std::optional<std::string> SerialPortFrom(const StoredValue& value);

// REG_SZ, written by the plugin: what it is doing, for the panel to show.
constexpr const char* kStatusValue = "DisplayStatus";
// A named event that the plugin holds while it runs, so that the panel shows the status only
// then: a player that crashed leaves the status behind, not the event.
constexpr const char* kPluginRunningName = "QUIL_PluginRunning";

// Whether the module shows the time in big digits while the player is stopped: 1 on, 0 off.
constexpr DwordSetting kBigClock{"BigClock", 0, 1, 1};

// A REG_DWORD of exactly four bytes within the setting's range, else its default.
int DwordFrom(const DwordSetting& setting, const StoredValue& value);
// A REG_SZ (or REG_EXPAND_SZ, not expanded) up to its first NUL; nullopt for another type.
std::optional<std::string> TextFrom(const StoredValue& value);

// The module's keys: whether they drive the player ("Keys", 1 on), and which key does each of
// the six actions, in this order, one map for each command set (a keypad's wiring decides
// which letter a Matrix Orbital key sends). A map is a REG_SZ of one character per action: a
// key, or kNoKey for none, no key twice.
enum KeyAction : int { kKeyPrevious, kKeyNext, kKeyVolumeUp, kKeyVolumeDown, kKeyPlayPause, kKeyStop };
constexpr std::size_t kKeyActions = 6;
constexpr DwordSetting kKeys{"Keys", 0, 1, 1};
constexpr char kNoKey = '-';
using KeyMap = std::array<char, kKeyActions>;
struct KeyMapSetting {
    const char* name;
    const char* keys;       // the keys a map may name
    const char* keysText;   // the same for the status
    KeyMap fallback;
};
// Matrix Orbital keys by the letter they send, 'A'-'Y'; A-F by default are Left, Right, Up,
// Down, Enter and Exit.
constexpr KeyMapSetting kMatrixOrbitalKeys{"MatrixOrbitalKeys", "ABCDEFGHIJKLMNOPQRSTUVWXY", "A-Y", {'A', 'B', 'C', 'D', 'E', 'F'}};
// The packet modules' six keys by initial: Up, Down, Left, Right, Enter, eXit.
constexpr KeyMapSetting kPacketKeys{"PacketKeys", "UDLREX", "U, D, L, R, E, X", {'L', 'R', 'U', 'D', 'E', 'X'}};
// The map a stored value holds; nullopt when missing or unusable (another type, another
// length, a key the setting does not know, a key twice).
std::optional<KeyMap> KeyMapFrom(const KeyMapSetting& setting, const StoredValue& value);
std::string KeyMapText(const KeyMap& map);  // as stored

}  // namespace layout
