#pragma once
// Value types of the station's radio test modes. The manufacturing-test dialog takes each
// value from its menus (the menu texts and values belong to the dialog); DeviceManager and the
// station requests pass the values through unchanged, each cut to the width of its field in
// the station message. They are plain integer codes: an enum with a fixed underlying type
// holds any value of that type, so a value the dialog adds later needs no change here.

// Wi-Fi test direction and the station message each one starts (stop messages only exist for
// 0 and 1).
enum wmfgt_direction_t : int {
    WMFGT_TX = 0,             // TX packet: 0x0110, stopped by 0x0112
    WMFGT_RX = 1,             // RX: 0x0111, stopped by 0x0113
    WMFGT_PERMANENT_TX = 2,   // 0x0116, stopped by sending 0x0116 with zero parameters
    WMFGT_UNMODULATED_TX = 3, // 0x0114, stopped by sending 0x0114 with zero parameters
};

enum wifi_rates_e : int {};
enum wifi_bw_e : int {};

enum brcm43xx_btmfg_hm_t : int {};
enum brcm43xx_btmfg_freq_t : int {};
enum brcm43xx_btmfg_mt_t : int {};
enum brcm43xx_btmfg_lc_t : int {};
enum brcm43xx_btmfg_bbpt_t : int {};
enum brcm43xx_btmfg_txpwr_t : int {};
enum brcm43xx_btmfg_txcarrier_mode_t : int {};
enum brcm43xx_btmfg_txcarrier_mt_t : int {};
enum brcm43xx_btmfg_bledtm_tm_t : int {};
enum brcm43xx_btmfg_bledtm_pt_t : int {};
