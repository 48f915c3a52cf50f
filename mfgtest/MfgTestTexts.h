/*
 * Holds the texts as inline constexpr char arrays, so several source files can include the header
 * without duplicate definitions. Callers pass a constant to mfgText, which makes a new QString at
 * each call; the shared widget builders and the Wi-Fi tab fill labels, status lines and message
 * boxes this way. The tab titles carry h2 tags and so need a widget that shows rich text, as
 * QLabel does by default.
 */
#pragma once
// Every text of the manufacturing-test screens, in one table. These screens are English only
// (the factory's language); only the dialog's window title comes from the message catalogue.

#include <QString>

namespace MfgText {

// ---- dialog frame ----
inline constexpr char TabWifi[] = "Wi-Fi";
inline constexpr char TabRf[] = "RF";
inline constexpr char TabBt[] = "BT";
inline constexpr char TabBle[] = "BLE";
inline constexpr char Start[] = "Start";
inline constexpr char Stop[] = "Stop";
inline constexpr char Exit[] = "Exit";
inline constexpr char BoxTitle[] = "Manufacturing tests";
// The compiler joins the adjacent literals as they stand, so each piece but the last must end in
// its own space.
inline constexpr char LaunchFailed[] =
    "We were unable to launch manufacturing tests. It is most likely that manufacturing tests "
    "are not available on this product.";
inline constexpr char DeferredLabel[] = "Deferred test:";
inline constexpr char PleaseWait[] = "Please wait...";
inline constexpr char DeferredSaved[] =
    "Setting saved. The test will be launched once the product has been power-cycled. Don't "
    "disconnect the product from the computer until told to do so.";
inline constexpr char Running[] = "Running...";
// On the Wi-Fi tab this stays visible only while a stop is held; otherwise restoreWifiTab soon
// replaces it.
inline constexpr char Stopping[] = "Stopping...";
inline constexpr char StationBusy[] = "Station busy, try again";
inline constexpr char SensitivityTitle[] = "Sensitivity test";

// ---- field labels shared by several tabs ----
inline constexpr char Mode[] = "Mode:";
inline constexpr char Channel[] = "Channel:";
inline constexpr char Frequency[] = "Frequency:";
inline constexpr char PacketLength[] = "Packet length:";
inline constexpr char PacketType[] = "Packet type:";
inline constexpr char TxTest[] = "TX test";
inline constexpr char RxTest[] = "RX test";

// ---- Wi-Fi tab ----
inline constexpr char WifiTitle[] = "<h2>Wi-Fi Manufacturing tests</h2>";
inline constexpr char PacketNumber[] = "Packet number:";
// With the box checked, a packet transmit is sent with count 0 in place of the packet number.
inline constexpr char Infinite[] = "Infinite";
inline constexpr char Rate[] = "Rate:";
inline constexpr char ChannelBandwidth[] = "Channel bandwidth:";
inline constexpr char Power[] = "Power:";
// Set before the command is built. A reply with status 0 changes it to Running, any other status
// to WifiFailed.
inline constexpr char WifiStarting[] = "Starting...";
// The Wi-Fi tab also keeps this in wifiFailure, because restoreWifiTab rewrites the status line
// and would otherwise blank it.
inline constexpr char WifiFailed[] = "Can't start Wi-Fi test";
// The closing space matters: the count is appended directly, so 250 reads "Number of packets
// received: 250".
inline constexpr char PacketsReceived[] = "Number of packets received: ";

// ---- RF tab ----
inline constexpr char RfTitle[] = "<h2>RF Manufacturing tests</h2>";
inline constexpr char Band[] = "Band:";
inline constexpr char DataModulation[] = "Data modulation:";
inline constexpr char SettingBand[] = "Setting band...";
inline constexpr char UpdatingBase[] = "Updating base...";
inline constexpr char StartingRf[] = "Starting RF test...";
inline constexpr char RfBoxTitle[] = "RF Manufacturing tests";
inline constexpr char RfEnterMode[] = "The product will enter the selected mode in a few seconds.";
inline constexpr char RfStarted[] = "RF Test started";
inline constexpr char PerPrefix[] = "PER: ";
// Complete in itself: it already begins with the words of PerPrefix, so joining the two would show
// them twice.
inline constexpr char PerNoPackets[] = "PER: n/a (no packets)";

// ---- BT and BLE tabs ----
inline constexpr char BtTitle[] = "<h2>BT Manufacturing tests</h2>";
inline constexpr char BleTitle[] = "<h2>BLE Manufacturing tests</h2>";
inline constexpr char CarrierTest[] = "Set TX Carrier";
inline constexpr char DutTest[] = "DUT";
inline constexpr char BdAddr[] = "BD Addr:";
inline constexpr char ReportPeriod[] = "Report period:";
inline constexpr char HoppingMode[] = "Hopping mode:";
inline constexpr char Modulation[] = "Modulation:";
inline constexpr char LogicalChannel[] = "Logical Channel:";
inline constexpr char TxPower[] = "TX Power:";
inline constexpr char FixedPatternRow[] = "Fixed Pattern";
inline constexpr char InitBt[] = "Initializing BT...";
inline constexpr char InitBle[] = "Initializing BT/BLE...";
inline constexpr char BtFailed[] = "Can't start BT test";
inline constexpr char BleFailed[] = "Can't start BLE test";

} // namespace MfgText

// The text must be null-terminated, as no length is passed, and is decoded as UTF-8.
inline QString mfgText(const char *text)
{
    return QString::fromUtf8(text);
}
