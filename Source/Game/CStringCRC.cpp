// The CRC-named strings: the table of names and its fill at game start.
#include "CStringCRC.h"

#include "bKernel/crc.h"
#include "feCore/CFSystem.h"

#include <cstring>

// In enumerator order; the last entry must stay "last" so that a missing or extra line shows.
const char* const CStringCRC::s_strings[ESTRING_CRC_NOOF] = {
    "MENU_ON",  // 0
    "MENU_OFF",  // 1
    "breathe",  // 2
    "idle",  // 3
    "walk",  // 4
    "growlstanding",  // 5
    "growlrunning",  // 6
    "jog",  // 7
    "run",  // 8
    "turn",  // 9
    "jump",  // 10
    "fall",  // 11
    "land",  // 12
    "buttbounce_fall",  // 13
    "buttbounce_land",  // 14
    "sprintstart",  // 15
    "sprint",  // 16
    "boostsprint",  // 17
    "charge",  // 18
    "stunrun",  // 19
    "runbash",  // 20
    "idlepunch",  // 21
    "stomp",  // 22
    "attack",  // 23
    "attack_start",  // 24
    "spinattack",  // 25
    "spinattack_reverse",  // 26
    "spinattack_return",  // 27
    "tonguelash",  // 28
    "noarms",  // 29
    "grappleswing",  // 30
    "puffstart",  // 31
    "puff",  // 32
    "puffend",  // 33
    "blown",  // 34
    "tether_move",  // 35
    "tether_movefast",  // 36
    "tether_choke",  // 37
    "tether_rock",  // 38
    "tether_getup",  // 39
    "iobbutton_activate",  // 40
    "iobbutton_deactivate",  // 41
    "rumble",  // 42
    "takeoff_start",  // 43
    "takeoff",  // 44
    "takeoff_end",  // 45
    "uni_breathe",  // 46
    "uni_walk",  // 47
    "uni_attack",  // 48
    "uni_fall",  // 49
    "pack",  // 50
    "unpack",  // 51
    "closed",  // 52
    "shoot",  // 53
    "hit",  // 54
    "hitpose",  // 55
    "sprint_hit",  // 56
    "hitbig",  // 57
    "hurt",  // 58
    "electrified",  // 59
    "death",  // 60
    "dead",  // 61
    "bored",  // 62
    "greet",  // 63
    "shield_block",  // 64
    "breathe_guard",  // 65
    "turn_guard",  // 66
    "stand",  // 67
    "hide",  // 68
    "lookabout",  // 69
    "hiding",  // 70
    "taunt",  // 71
    "taunt_start",  // 72
    "taunt_end",  // 73
    "biplane_fly",  // 74
    "rocketbreathe",  // 75
    "operate",  // 76
    "winchend",  // 77
    "pull_tab_loop",  // 78
    "idle_1",  // 79
    "idle_2",  // 80
    "idle_3",  // 81
    "movelazer",  // 82
    "idlelazer",  // 83
    "tobbo_spinattack",  // 84
    "death_1",  // 85
    "death_2",  // 86
    "death_3",  // 87
    "spine",  // 88
    "lwrist",  // 89
    "rwrist",  // 90
    "lfinger1",  // 91
    "rfinger1",  // 92
    "lshoulder",  // 93
    "rshoulder",  // 94
    "lelbow",  // 95
    "relbow",  // 96
    "rknee",  // 97
    "pupil",  // 98
    "neck",  // 99
    "rhip",  // 100
    "lhip",  // 101
    "lfoot",  // 102
    "stun_start",  // 103
    "stun",  // 104
    "stun_end",  // 105
    "shockwave_slam",  // 106
    "fire",  // 107
    "sign_start",  // 108
    "sign_right",  // 109
    "sign_right_hold",  // 110
    "sign_right_return",  // 111
    "sign_mid",  // 112
    "sign_left",  // 113
    "sign_left_hold",  // 114
    "sign_left_return",  // 115
    "sign_win",  // 116
    "sign_winalt",  // 117
    "sign_newsign",  // 118
    "checkpoint_closed",  // 119
    "checkpoint_open",  // 120
    "checkpoint_open_loop",  // 121
    "nimbrel_netstruggle",  // 122
    "nimbrel_trip",  // 123
    "wakey_kick",  // 124
    "wakey_punch",  // 125
    "wakey_shove",  // 126
    "wakey_laser",  // 127
    "wakey_kick_fail",  // 128
    "wakey_punch_fail",  // 129
    "wakey_shove_fail",  // 130
    "wakey_laser_fail",  // 131
    "wakey_building_hit",  // 132
    "wakey_building_secondhit",  // 133
    "wakey_building_thirdhit",  // 134
    "wakey_building_finalhit",  // 135
    "wakey_building_doorsopen",  // 136
    "nimbrel_iceray_shoot",  // 137
    "platform_lever",  // 138
    "smartdoor_open",  // 139
    "smartdoor_open_breathe",  // 140
    "smartdoor_close",  // 141
    "smartdoor_close_breathe",  // 142
    "smartdoor_lock",  // 143
    "smartdoor_lock_breathe",  // 144
    "smartdoor_unlock",  // 145
    "plane_start",  // 146
    "plane_loop",  // 147
    "plane_loop_move",  // 148
    "plane_move_release",  // 149
    "plane_loop_splutter",  // 150
    "plane_fire_gun",  // 151
    "plane_fuel_pickup",  // 152
    "plane_z_pickup",  // 153
    "plane_horn",  // 154
    "platform_qf_impact",  // 155
    "platform_qf_hit",  // 156
    "platform_qf_grapple_attack",  // 157
    "platform_qf_grapple_out",  // 158
    "platform_qf_grapple_in",  // 159
    "platform_qf_grapple_swoop",  // 160
    "platform_tobbo_impact",  // 161
    "platform_tobbo_hit",  // 162
    "nimbrel_laser",  // 163
    "engine_idle",  // 164
    "engine_low",  // 165
    "engine_high",  // 166
    "car_impact",  // 167
    "car_skid",  // 168
    "car_scrape",  // 169
    "nimbrel_iceray_fire",  // 170
    "instrument_maraca_loop",  // 171
    "instrument_maraca_loop_2",  // 172
    "instrument_maraca_left_1",  // 173
    "instrument_maraca_left_2",  // 174
    "instrument_maraca_right_1",  // 175
    "instrument_maraca_right_2",  // 176
    "instrument_maraca_soft_left_1",  // 177
    "instrument_maraca_soft_left_2",  // 178
    "instrument_maraca_soft_right_1",  // 179
    "instrument_maraca_soft_right_2",  // 180
    "instrument_trombone_a_short",  // 181
    "instrument_trombone_c_short",  // 182
    "instrument_trombone_e_short",  // 183
    "instrument_trombone_a_rasp",  // 184
    "instrument_trombone_c_rasp",  // 185
    "instrument_trombone_e_rasp",  // 186
    "instrument_trombone_a_long",  // 187
    "instrument_trombone_c_long",  // 188
    "instrument_trombone_e_long",  // 189
    "instrument_drum_cymbal_hard",  // 190
    "instrument_drum_cymbal_soft",  // 191
    "instrument_drum_cymbal_2",  // 192
    "instrument_drum_snare",  // 193
    "instrument_drum_tom_high",  // 194
    "instrument_drum_tom_low",  // 195
    "instrument_drum_kick",  // 196
    "instrument_synth_bass",  // 197
    "instrument_synth_lead",  // 198
    "instrument_synth_lead_vib",  // 199
    "instrument_synth_lead_and_bass",  // 200
    "instrument_synth_lead_and_bass_vib",  // 201
    "instrument_whistle",  // 202
    "instrument_uke_c_up",  // 203
    "instrument_uke_f_up",  // 204
    "instrument_uke_g_up",  // 205
    "instrument_uke_c_minor_up",  // 206
    "instrument_uke_f_minor_up",  // 207
    "instrument_uke_g_minor_up",  // 208
    "instrument_uke_c_7th_up",  // 209
    "instrument_uke_f_7th_up",  // 210
    "instrument_uke_g_7th_up",  // 211
    "instrument_uke_c_down",  // 212
    "instrument_uke_f_down",  // 213
    "instrument_uke_g_down",  // 214
    "instrument_uke_c_minor_down",  // 215
    "instrument_uke_f_minor_down",  // 216
    "instrument_uke_g_minor_down",  // 217
    "instrument_uke_c_7th_down",  // 218
    "instrument_uke_f_7th_down",  // 219
    "instrument_uke_g_7th_down",  // 220
    "instrument_harmonica_blow_short_c",  // 221
    "instrument_harmonica_blow_short_d",  // 222
    "instrument_harmonica_blow_short_e",  // 223
    "instrument_harmonica_blow_short_g",  // 224
    "instrument_harmonica_blow_short_c_1",  // 225
    "instrument_harmonica_blow_long_c",  // 226
    "instrument_harmonica_blow_long_d",  // 227
    "instrument_harmonica_blow_long_e",  // 228
    "instrument_harmonica_blow_long_g",  // 229
    "instrument_harmonica_blow_long_c_1",  // 230
    "instrument_harmonica_suck_short_c",  // 231
    "instrument_harmonica_suck_short_d",  // 232
    "instrument_harmonica_suck_short_e",  // 233
    "instrument_harmonica_suck_short_g",  // 234
    "instrument_harmonica_suck_short_c_1",  // 235
    "instrument_harmonica_suck_long_c",  // 236
    "instrument_harmonica_suck_long_d",  // 237
    "instrument_harmonica_suck_long_e",  // 238
    "instrument_harmonica_suck_long_g",  // 239
    "instrument_harmonica_suck_long_c_1",  // 240
    "instrument_harp_c_0",  // 241
    "instrument_harp_d_0",  // 242
    "instrument_harp_e_0",  // 243
    "instrument_harp_g_0",  // 244
    "instrument_harp_a_0",  // 245
    "instrument_harp_b_0",  // 246
    "instrument_harp_c_1",  // 247
    "instrument_harp_d_1",  // 248
    "instrument_harp_e_1",  // 249
    "instrument_harp_f_1",  // 250
    "instrument_harp_g_1",  // 251
    "instrument_harp_a_1",  // 252
    "instrument_harp_b_1",  // 253
    "instrument_harp_c_2",  // 254
    "instrument_harp_d_2",  // 255
    "instrument_harp_e_2",  // 256
    "instrument_harp_f_2",  // 257
    "instrument_harp_g_2",  // 258
    "instrument_harp_a_2",  // 259
    "instrument_harp_b_2",  // 260
    "instrument_harp_c_3",  // 261
    "gramophone_breathe",  // 262
    "gramophone_slow_bounce",  // 263
    "gramophone_fast_bounce",  // 264
    "ledgegrabhang2hand",  // 265
    "ledgegrabhang1hand",  // 266
    "ledgeshimmyleft",  // 267
    "ledgeshimmyright",  // 268
    "ledgeflipup",  // 269
    "ledgeflipupland",  // 270
    "ledgedrop1hand",  // 271
    "ledgedrop2hand",  // 272
    "bursting_inflate_idle",  // 273
    "bursting_inflate_start",  // 274
    "nimbrel_here_i_come",  // 275
    "nimbrel_win_03",  // 276
    "nimbrel_behold_my_power",  // 277
    "nimbrel_taunt_qf_06",  // 278
    "nimbrel_pain_04",  // 279
    "nimbrel_refuse_to_lose",  // 280
    "nimbrel_taunt_qf_05",  // 281
    "nimbrel_win_04",  // 282
    "nimbrel_sneaky_walkl",  // 283
    "nimbrel_sneaky_walkr",  // 284
    "nimbrel_sneaky_jump",  // 285
    "hitcombo_attacka",  // 286
    "hitcombo_attackb",  // 287
    "hitcombo_attackc",  // 288
    "hitcombo_runattacka",  // 289
    "hitcombo_runattackb",  // 290
    "hitcombo_runattackc",  // 291
    "asteroid_breathe",  // 292
    "asteroid_turret_left",  // 293
    "asteroid_turret_right",  // 294
    "asteroid_turret_shoot",  // 295
    "junk_lefthold",  // 296
    "junk_righthold",  // 297
    "train_breathe",  // 298
    "train_push",  // 299
    "train_breathe_winning",  // 300
    "train_push_winning",  // 301
    "train_breathe_losing",  // 302
    "train_push_losing",  // 303
    "rooftop_sat_down_idle",  // 304
    "rooftop_sat_go_down",  // 305
    "rooftop_sat_up_idle",  // 306
    "rooftop_sat_go_up",  // 307
    "rooftop_shrinkray_down_idle",  // 308
    "rooftop_shrinkray_go_down",  // 309
    "rooftop_shrinkray_up_idle",  // 310
    "rooftop_shrinkray_go_up",  // 311
    "enemy_pop",  // 312
    "bouncepad_hit",  // 313
    "winch",  // 314
    "rocket_shake",  // 315
    "quillfin_buttbounce",  // 316
    "giantnimbrel_roar",  // 317
    "tobble_buttbounce",  // 318
    "fuel_beep",  // 319
    "rocket_crashspin",  // 320
    "checkpointpassed",  // 321
    "fuelcountdown_5",  // 322
    "fuelcountdown_4",  // 323
    "fuelcountdown_3",  // 324
    "fuelcountdown_2",  // 325
    "fuelcountdown_1",  // 326
    "fuelcountdown_fail",  // 327
    "tobble_puff",  // 328
    "quillfin_charge_start",  // 329
    "tobble_charge_state",  // 330
    "FRONTEND_STORYMODE",  // 331
    "FRONTEND_FREEMODE",  // 332
    "rooftop_carfall",  // 333
    "rooftop_carimpact",  // 334
    "rooftop_laserloop",  // 335
    "doodah_collect",  // 336
    "doodah_drop",  // 337
    "doodah_vase_smash",  // 338
    "mini_fs",  // 339
    "vase_alarm",  // 340
    "activated",  // 341
    "nme_spot_player",  // 342
    "jellyjumble_suck",  // 343
    "concept_scared",  // 344
    "concept_shock",  // 345
    "concept_happy",  // 346
    "concept_dance",  // 347
    "AVIATOR",  // 348
    "PUNKROCK",  // 349
    "BONEYARD",  // 350
    "BIGBRAIN",  // 351
    "TUXEDO",  // 352
    "SAFARI",  // 353
    "PIRATE",  // 354
    "RATTLE",  // 355
    "INVENTOR",  // 356
    "FRONDTAIL",  // 357
    "GIANTBOT",  // 358
    "HOTROD",  // 359
    "SPIRAL",  // 360
    "STARSHIP",  // 361
    "SWIRLY",  // 362
    "DIZZY",  // 363
    "EYEBEAM",  // 364
    "FLAMES",  // 365
    "KAPOW",  // 366
    "QUACKER",  // 367
    "ROCKETRAY",  // 368
    "ALLWORLDS",  // 369
    "ZILLIONS",  // 370
    "PLAYTIME",  // 371
    "IRONHIDE",  // 372
    "FULLTANK",  // 373
    "NOCLOCK",  // 374
    "SEEDSNIFF",  // 375
    "SEEDSALL",  // 376
    "full frontend shop world_l1_sector",  // 377
    "full frontend shop world_l2_sector",  // 378
    "full frontend shop world_l3_sector",  // 379
    "full frontend shop world_l4_sector",  // 380
    "full frontend shop world_l5_sector",  // 381
    "full frontend shop world_l6_sector",  // 382
    "full frontend shop world_l7_sector",  // 383
    "full frontend shop world_l8_sector",  // 384
    "full frontend shop world_l9_sector",  // 385
    "full frontend shop world_ex1_sector",  // 386
    "full frontend shop world_ex2_sector",  // 387
    "full frontend shop world_ex3_sector",  // 388
    "full frontend shop world_ex4_sector",  // 389
    "full frontend shop world_ex5_sector",  // 390
    "full frontend shop world_ex6_sector",  // 391
    "full frontend shop world_ex7_sector",  // 392
    "full frontend shop world_ex8_sector",  // 393
    "Full FrontEnd Shop World_World",  // 394
    "startline_idle",  // 395
    "drive",  // 396
    "accelerate",  // 397
    "brake",  // 398
    "turnleft",  // 399
    "turnright",  // 400
    "hit_death",  // 401
    "race_announcer_go",  // 402
    "race_announcer_1",  // 403
    "race_announcer_2",  // 404
    "race_announcer_3",  // 405
    "race_announcer_localised_3",  // 406
    "race_announcer_localised_2",  // 407
    "race_announcer_localised_1",  // 408
    "race_announcer_localised_go",  // 409
    "enemyfrozen",  // 410
    "iceshatter",  // 411
    "jellydie",  // 412
    "reachcheckpoint",  // 413
    "boostpad",  // 414
    "drivingbombdrop",  // 415
    "drivingcarland",  // 416
    "frontendnavigate",  // 417
    "frontendselect",  // 418
    "frontendcancel",  // 419
    "__EndMarker0",  // 420
    "TITLE_LOADING",  // 421
    "mini-Asteroids Bonus World",  // 422
    "mini-Asteroids World",  // 423
    "mini-Junk Bonus world",  // 424
    "mini-Junk World 1",  // 425
    "mini-Junk World 2",  // 426
    "mini-Junk World 3",  // 427
    "mini-Sneaky Bonus world",  // 428
    "mini-Sneaky World 1",  // 429
    "mini-Sneaky World 2",  // 430
    "mini-Sneaky World 3",  // 431
    "mini-Sneaky World 4",  // 432
    "mini-Wakey Shakey Bonus world",  // 433
    "mini-Wakey Shakey World 1",  // 434
    "mini-Wakey Shakey World 2",  // 435
    "mini-WWSS World 6-7 InGame",  // 436
    "mini-WWSS World 6_1-6_2 InGame",  // 437
    "enemy_stunned",  // 438
    "metal_impact",  // 439
    "shop_jellyjumble",  // 440
    "duck_gun",  // 441
    "01_diesel_dreaming",  // 442
    "02_glimmerback_to_the_rescue",  // 443
    "03_giant_bunlet_chase",  // 444
    "04_alaskan_belly_trouble",  // 445
    "05_rocketrodeo",  // 446
    "06_giant_nimbrel",  // 447
    "07_chumps_away",  // 448
    "08_rooftop_rumble",  // 449
    "09_hypnotic_highway",  // 450
    "10_skibsday",  // 451
    "level1_stringtable",  // 452
    "level2_stringtable",  // 453
    "level3_stringtable",  // 454
    "level4_stringtable",  // 455
    "level5_stringtable",  // 456
    "level6_stringtable",  // 457
    "level7_stringtable",  // 458
    "level8_stringtable",  // 459
    "level9_stringtable",  // 460
    "translevel1_stringtable",  // 461
    "translevel2_stringtable",  // 462
    "translevel3_stringtable",  // 463
    "translevel4_stringtable",  // 464
    "translevel5_stringtable",  // 465
    "translevel6_stringtable",  // 466
    "translevel7_stringtable",  // 467
    "translevel8_stringtable",  // 468
    "errormessages",  // 469
    "gamecreditsstringtable",  // 470
    "minigames string table",  // 471
    "residentstringtable",  // 472
    "revcontstringtable",  // 473
    "quillbandstringtable",  // 474
    "quillfinsavetext",  // 475
    "heli_loop",  // 476
    "countdown_three",  // 477
    "countdown_two",  // 478
    "countdown_one",  // 479
    "countdown_destroy",  // 480
    "wakeywrong",  // 481
    "frontend_menuback",  // 482
    "frontend_sliders",  // 483
    "jellyjumble_breathe",  // 484
    "last",  // 485
};

// Runs the checks and the fill on the built-in table. CStringTableManager's constructor copies 34
// CRCs out of g_globalData.m_xStringCRCs, so the fill has to be done before that manager is built;
// a manager built earlier would keep whatever the slots held then, because it never reads them
// again. Running it a second time writes the same values, since the result depends on the constant
// strings alone.
void CStringCRC::Init() { InitFrom(s_strings); }

// Turns a table of names into m_aunCRCs, slot for slot: strings[3], "idle", gives m_aunCRCs[3]. No
// length is passed, so the caller's array must hold at least ESTRING_CRC_NOOF pointers. The
// pointers are read during the call and not kept; only the CRCs stay. An enumerator and its string
// are tied by position alone, so a new name needs its enumerator at the same place, ahead of the
// closing "last". Two lines that swap places leave "last" where it was and pass both checks, so
// move the enumerators with them.
void CStringCRC::InitFrom(const char* const* strings) {
  // The end of the table is looked at before anything is hashed, because a slip anywhere above
  // shows up here: one line too few moves every later string down a slot. The built-in table runs
  // from 0 to 485, so ESTRING_CRC_LAST has to select slot 485 for it to pass.
  const char* last = strings[ESTRING_CRC_LAST];
  // The null test must stand before strcmp, which may not be given a null pointer. Null is the
  // usual sign of a short table, since array elements without an initializer are null. Say the
  // comma after "idle" is lost: the two neighbouring literals join into "idlewalk" at 3,
  // "growlstanding" slides from 5 to 4, "last" from 485 to 484, and slot 485 is left null. An
  // enumerator added without its string ends the same way. The strcmp part catches a table in
  // which some other name has landed in the final slot.
  if (!last || strcmp(last, "last") != 0) fuFatalError("CStringCRC class out of sync - final string is not \"last\"");
  // The bound is the full size and not ESTRING_CRC_LAST, so the closing "last" is checked and
  // hashed like the other names and no slot of m_aunCRCs up to that size is passed over. Going
  // upwards also means that the first hole in the table is the one reported.
  for (int i = 0; i < ESTRING_CRC_NOOF; ++i) {
    // This looks for holes that the check of the final slot can't see, such as a null or blank
    // entry in the middle with "last" still in its place. The pointer is tested before its first
    // character is read, so a null entry is reported and not dereferenced. A lost comma alone
    // makes no hole in the middle, as it joins two names and leaves the gap at the end.
    if (!strings[i] || !strings[i][0])
      fuFatalError(
          "CStringCRC class out of sync - there are not enough strings in the CRC table (CStringCRC::s_strings). "
          "Did you miss a comma?");
    // The name is hashed as it is spelled, capitals included, whereas bkStringLwrCRC gives the
    // lower-case CRC. A name that has to match a lower-case CRC must therefore be written in lower
    // case here. Entries 442 to 475, the string table names, depend on this: CStringTableManager
    // compares their CRCs with the nameCRC of resources. "Full FrontEnd Shop World_World" at 394
    // is hashed with its capitals. Equal strings would get equal CRCs, so a search by CRC could
    // not tell their enumerators apart.
    m_aunCRCs[i] = bkStringCRC(strings[i], 0);
  }
}
