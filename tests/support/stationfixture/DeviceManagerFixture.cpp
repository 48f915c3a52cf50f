#include "DeviceManagerFixture.h"

SimulatedStation::SimulatedStation(const simstation_config_t *cfg)
{
    simdev_install();
    simstation_config_t c = cfg ? *cfg : simstation_config_t{};
    if (c.announce_ms == 0)
        c.announce_ms = 20;
    st = simstation_new(&c);
    sb = sb_new();
    sb_set_reboot_delay(sb, 100);
    if (st && sb) {
        sb_attach(sb, st);
        // Our hook in front of the behaviour's, for the reboot that never comes back.
        simstation_set_hook(st, &SimulatedStation::hook, this);
    }
}

SimulatedStation::~SimulatedStation()
{
    // No hook call uses the behaviour after this (one that already started is waited for); the
    // behaviour goes before the station (it unhooks itself from it), and freeing the station
    // joins its thread, so no hook call outlives this object.
    closing = true;
    if (st)
        simstation_set_hook(st, nullptr, nullptr);
    while (inHook.load() > 0)
        QThread::usleep(200);
    sb_free(sb);
    simstation_free(st);
    simdev_uninstall();
}

void SimulatedStation::hook(simstation_t *s, const uint8_t *msg, size_t len, void *user)
{
    auto *self = static_cast<SimulatedStation *>(user);
    self->inHook++;
    if (self->closing.load()) {
        self->inHook--;
        return;
    }
    if (self->rebootNeverReturns.load() && len >= 4 && msg[0] == 0x17 && msg[1] == 0x00) {
        self->lostReboots++;
        simstation_unplug(s);
    } else {
        sb_handle(self->sb, msg, len);
        if (len >= 2 && uint16_t(msg[0] | msg[1] << 8) == self->pullType.load() &&
            self->pullArmed.exchange(false)) {
            self->pulled++;
            simstation_unplug(s);
        }
    }
    self->inHook--;
}

DeviceManager::Timings DeviceManagerFixture::testTimings()
{
    DeviceManager::Timings t;
    t.hidRetryMs = 20;
    t.attemptPauseMs = 20;
    t.extraPauseMs = 40;
    // Long enough for a loaded machine running the sanitizer builds in parallel; tests that
    // want these waits to run out set their own.
    t.connectBudgetMs = 4000;
    t.identifyMs = 1000;
    t.sessionMs = 1000;
    t.keepAliveMs = 600000;
    t.rebootSettleMs = 50;
    t.rebootHidCapMs = 3000;
    t.fwDonePauseMs = 10;
    t.couplingPollMs = 50;
    t.couplingAnswerMs = 20;
    t.couplingEndPauseMs = 50;
    return t;
}
