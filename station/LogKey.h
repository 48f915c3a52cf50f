#pragma once
// The fixed key texts of the statistics log, in their fixed order (the number after each is its
// position). The server reads these texts, so they never change. Each comment says who logs
// the key and what its value is; "empty" means the empty text "", never a null variant.
// No value ever holds a password, Wi-Fi key, token or the station secret.

#include <QString>

namespace LogKey {

// 0: every record: unsigned seconds since 1970 (UTC)
inline const QString Timestamp = QStringLiteral("Timestamp");
// 1: opening record: int, the build number
inline const QString InstallerVersion = QStringLiteral("InstallerVersion");
// 2: window: text of the operating-system version
inline const QString System = QStringLiteral("System");
// 3: connection page: list of the IP-information reply values in key order, or the text
//    "Fail to retrieve location from IP"; after the translation the values of its result map
inline const QString ApiIpInfo = QStringLiteral("ApiIpInfo");
// 4: DeviceManager: the station's server host text, or "Not Found"
inline const QString TcpTarget = QStringLiteral("TcpTarget");
// 5: DeviceManager: list: country as passed, as stored (4 bytes max), time-zone code, channel
//    mask, max power in dBm
inline const QString CountryParams = QStringLiteral("CountryParams");
// 6: DeviceManager: empty
inline const QString SaveCountryParams = QStringLiteral("SaveCountryParams");
// 7: DeviceManager: the saved country code text
inline const QString CountryParamsRestored = QStringLiteral("CountryParamsRestored");
// 8: DeviceManager: current firmware version in decimal (or list of that and the URL)
inline const QString FwUpdateStart = QStringLiteral("FwUpdateStart");
// 9: not logged
inline const QString FwUpdateForced = QStringLiteral("FwUpdateForced");
// 10: DeviceManager: bool, every chunk accepted
inline const QString FwUpdateDone = QStringLiteral("FwUpdateDone");
// 11: firmware box: list: version in decimal, product name
inline const QString CurrentFw = QStringLiteral("CurrentFw");
// 12: DeviceManager: empty
inline const QString ExistingConfig = QStringLiteral("ExistingConfig");
// 13: Wi-Fi page: list: SSID, signal level (unsigned)
inline const QString JoinTry = QStringLiteral("JoinTry");
// 14: DeviceManager: list: join parameters and SSID bytes or "ETH", then the DHCP flag or the
//     five static addresses (never the Wi-Fi key)
inline const QString JoinStart = QStringLiteral("JoinStart");
// 15: DeviceManager: list: bool success, station status (unsigned)
inline const QString JoinDone = QStringLiteral("JoinDone");
// 16: DeviceManager: bool success
inline const QString DHCPDone = QStringLiteral("DHCPDone");
// 17: DeviceManager: list of five dotted addresses
inline const QString IpInfo = QStringLiteral("IpInfo");
// 18: DeviceManager: list: bool, int status, int result
inline const QString NetwCheck = QStringLiteral("NetwCheck");
// 19: not logged
inline const QString NetwLog = QStringLiteral("NetwLog");
// 20: DeviceManager: int 0
inline const QString WifiChangePwSv = QStringLiteral("WifiChangePwSv");
// 21: server check: list: TCP status name, "HTTP_OK" or "HTTP_KO"
inline const QString VexloConnectivityCheck = QStringLiteral("VexloConnectivityCheck");
// 22: server check: list of the computer's five dotted addresses
inline const QString LocalIpInfo = QStringLiteral("LocalIpInfo");
// 23: module registry: list: "Commited" or "Staged", then one MAC text per module
inline const QString ExistingModule = QStringLiteral("ExistingModule");
// 24: final page: list: module MAC text[, reply "type"]
inline const QString ModuleNotAssociated = QStringLiteral("ModuleNotAssociated");
// 25: final page: module MAC text
inline const QString ModuleAlreadyPaired = QStringLiteral("ModuleAlreadyPaired");
// 26: module registry: "ALL" or a module MAC text
inline const QString DeleteModule = QStringLiteral("DeleteModule");
// 27: DeviceManager: int error code
inline const QString FatalError = QStringLiteral("FatalError");
// 28: DeviceManager: int error code
inline const QString Error = QStringLiteral("Error");
// 29: DeviceManager: empty
inline const QString NetwInterfaceChange = QStringLiteral("NetwInterfaceChange");
// 30: not logged
inline const QString FactoryReset = QStringLiteral("FactoryReset");
// 31: connection page: list of the duplicate-address reply values in key order
inline const QString ChangeMac = QStringLiteral("ChangeMac");
// 32: not logged
inline const QString FwPairingNotSupported = QStringLiteral("FwPairingNotSupported");
// 33: not logged
inline const QString RfCouplingStarted = QStringLiteral("RfCouplingStarted");
// 34: not logged
inline const QString RfCouplingModuleFound = QStringLiteral("RfCouplingModuleFound");
// 35: not logged
inline const QString RfCouplingNoSlot = QStringLiteral("RfCouplingNoSlot");
// 36: not logged
inline const QString RfCouplingConsistencyError = QStringLiteral("RfCouplingConsistencyError");
// 37: not logged
inline const QString RfCouplingComplete = QStringLiteral("RfCouplingComplete");
// 38: not logged
inline const QString RfCouplingTimeout = QStringLiteral("RfCouplingTimeout");
// 39: not logged
inline const QString RfCouplingStopped = QStringLiteral("RfCouplingStopped");
// 40: DeviceManager: list: event type[, 32-bit value for types 157 and 158]
inline const QString RfCouplingEvent = QStringLiteral("RfCouplingEvent");
// 41: first record of every log (the application name): empty
inline const QString OrvalonWizard = QStringLiteral("OrvalonWizard");
// 42: not logged
inline const QString OrvalonPairingWizard = QStringLiteral("OrvalonPairingWizard");
// 43: commit of a disabled log: empty
inline const QString LogDisabled = QStringLiteral("LogDisabled");
// 44: every commit: empty
inline const QString LogCommit = QStringLiteral("LogCommit");

} // namespace LogKey
