// WINMM.DLL: the media control interface and the device calls, without devices.
#include "windows.h"

// Ties exported names to the media control, MIDI, wave, auxiliary and sound functions. The system
// modules test looks up these names one by one and expects WinExec to be missing, so the table
// must hold nothing by that name.
WIN_EXPORTS_BEGIN
WIN_EXPORT("mciSendCommandW", 0, mciSendCommandW)
WIN_EXPORT("mciSendStringW", 0, mciSendStringW)
WIN_EXPORT("mciGetDeviceIDW", 0, mciGetDeviceIDW)
WIN_EXPORT("mciGetErrorStringW", 0, mciGetErrorStringW)
WIN_EXPORT("mciSetYieldProc", 0, mciSetYieldProc)
WIN_EXPORT("mciGetYieldProc", 0, mciGetYieldProc)
WIN_EXPORT("midiOutGetDevCapsW", 0, midiOutGetDevCapsW)
WIN_EXPORT("midiOutSetVolume", 0, midiOutSetVolume)
WIN_EXPORT("waveOutGetDevCapsW", 0, waveOutGetDevCapsW)
WIN_EXPORT("waveOutSetVolume", 0, waveOutSetVolume)
WIN_EXPORT("waveOutGetVolume", 0, waveOutGetVolume)
WIN_EXPORT("sndPlaySoundW", 0, sndPlaySoundW)
WIN_EXPORT("auxGetDevCapsW", 0, auxGetDevCapsW)
WIN_EXPORT("auxSetVolume", 0, auxSetVolume)
WIN_EXPORTS_END
