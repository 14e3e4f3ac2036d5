// SPDX-License-Identifier: MIT
// The sample generator's tables (see sample_tables.h).
#include "sample/sample_tables.h"

namespace keldrun::tools::sample {

// Divides the whole array's bytes by the size of its first element, so a count follows its table
// when rows are added or removed. It works only where the array itself is in scope: given a
// pointer, or an array parameter, it would compile and divide the pointer's size instead. Each
// count therefore stands after its table in this source file.
#define COUNT_OF(table) static_cast<int>(sizeof(table) / sizeof(table[0]))

// Each row's city list is one string: commas part the cities, a colon parts a name from its areas,
// and blanks part several areas, as in TORONTO:M4C M5V M6H. City names hold blanks too, so blanks
// count only after the colon. US areas are three digits with their leading zeros, so they must
// stay text: 061 is not 61. Long lists are adjacent literals that the compiler joins, and the
// comma ending the first piece is needed: without it LUBBOCK:794 and AMARILLO:791 would run
// together as 794AMARILLO.
const Region kRegions[] = {
    // Call area 1
    {"CT", '1', PrefixGroup::kUsMainland, 3600,
     "HARTFORD:061,NEW HAVEN:065,STAMFORD:069,WATERBURY:067,NEW LONDON:063,NEWINGTON:061"},
    {"ME", '1', PrefixGroup::kUsMainland, 1360, "PORTLAND:041,BANGOR:044,AUGUSTA:043,LEWISTON:042"},
    {"MA", '1', PrefixGroup::kUsMainland, 7000,
     "BOSTON:021,WORCESTER:016,SPRINGFIELD:011,LOWELL:018,CAMBRIDGE:021,NEW BEDFORD:027"},
    {"NH", '1', PrefixGroup::kUsMainland, 1380,
     "MANCHESTER:031,NASHUA:030,CONCORD:033,PORTSMOUTH:038"},
    {"RI", '1', PrefixGroup::kUsMainland, 1100, "PROVIDENCE:029,WARWICK:028,NEWPORT:028"},
    {"VT", '1', PrefixGroup::kUsMainland, 640, "BURLINGTON:054,MONTPELIER:056,RUTLAND:057"},
    // Call area 2
    {"NJ", '2', PrefixGroup::kUsMainland, 9300,
     "NEWARK:071,TRENTON:086,PATERSON:075,CAMDEN:081,TOMS RIVER:087"},
    {"NY", '2', PrefixGroup::kUsMainland, 20200,
     "NEW YORK:100,BROOKLYN:112,BUFFALO:142,ROCHESTER:146,SYRACUSE:132,ALBANY:122,YONKERS:107"},
    // Call area 3
    {"DE", '3', PrefixGroup::kUsMainland, 990, "WILMINGTON:198,DOVER:199,NEWARK:197"},
    {"DC", '3', PrefixGroup::kUsMainland, 690, "WASHINGTON:200"},
    {"MD", '3', PrefixGroup::kUsMainland, 6200,
     "BALTIMORE:212,ANNAPOLIS:214,FREDERICK:217,ROCKVILLE:208,SALISBURY:218"},
    {"PA", '3', PrefixGroup::kUsMainland, 13000,
     "PHILADELPHIA:191,PITTSBURGH:152,ALLENTOWN:181,ERIE:165,HARRISBURG:171,SCRANTON:185"},
    // Call area 4
    {"AL", '4', PrefixGroup::kUsMainland, 5000,
     "BIRMINGHAM:352,HUNTSVILLE:358,MOBILE:366,MONTGOMERY:361"},
    {"FL", '4', PrefixGroup::kUsMainland, 21500,
     "MIAMI:331,ORLANDO:328,TAMPA:336,JACKSONVILLE:322,TALLAHASSEE:323,PENSACOLA:325"},
    {"GA", '4', PrefixGroup::kUsMainland, 10700,
     "ATLANTA:303,SAVANNAH:314,AUGUSTA:309,MACON:312,COLUMBUS:319"},
    {"KY", '4', PrefixGroup::kUsMainland, 4500,
     "LOUISVILLE:402,LEXINGTON:405,BOWLING GREEN:421,FRANKFORT:406"},
    {"NC", '4', PrefixGroup::kUsMainland, 10500,
     "CHARLOTTE:282,RALEIGH:276,GREENSBORO:274,DURHAM:277,ASHEVILLE:288,WILMINGTON:284"},
    {"SC", '4', PrefixGroup::kUsMainland, 5100,
     "COLUMBIA:292,CHARLESTON:294,GREENVILLE:296,SPARTANBURG:293"},
    {"TN", '4', PrefixGroup::kUsMainland, 6900,
     "NASHVILLE:372,MEMPHIS:381,KNOXVILLE:379,CHATTANOOGA:374"},
    {"VA", '4', PrefixGroup::kUsMainland, 8600,
     "RICHMOND:232,NORFOLK:235,VIRGINIA BEACH:234,ROANOKE:240,ARLINGTON:222,LYNCHBURG:245"},
    {"PR", '4', PrefixGroup::kPuertoRico, 1000, "SAN JUAN:009,PONCE:007,MAYAGUEZ:006,BAYAMON:009"},
    // Call area 5
    {"AR", '5', PrefixGroup::kUsMainland, 3000,
     "LITTLE ROCK:722,FAYETTEVILLE:727,FORT SMITH:729,JONESBORO:724"},
    {"LA", '5', PrefixGroup::kUsMainland, 4700,
     "NEW ORLEANS:701,BATON ROUGE:708,SHREVEPORT:711,LAFAYETTE:705"},
    {"MS", '5', PrefixGroup::kUsMainland, 3000,
     "JACKSON:392,GULFPORT:395,HATTIESBURG:394,TUPELO:388"},
    {"NM", '5', PrefixGroup::kUsMainland, 2100,
     "ALBUQUERQUE:871,SANTA FE:875,LAS CRUCES:880,ROSWELL:882"},
    {"OK", '5', PrefixGroup::kUsMainland, 4000,
     "OKLAHOMA CITY:731,TULSA:741,NORMAN:730,LAWTON:735"},
    {"TX", '5', PrefixGroup::kUsMainland, 29100,
     "HOUSTON:770,DALLAS:752,SAN ANTONIO:782,AUSTIN:787,FORT WORTH:761,EL PASO:799,LUBBOCK:794,"
     "AMARILLO:791,CORPUS CHRISTI:784"},
    // Call area 6
    {"CA", '6', PrefixGroup::kUsMainland, 39500,
     "LOS ANGELES:900,SAN DIEGO:921,SAN JOSE:951,SAN FRANCISCO:941,SACRAMENTO:958,FRESNO:937,"
     "OAKLAND:946,LONG BEACH:908,BAKERSFIELD:933,SANTA ROSA:954"},
    {"HI", '6', PrefixGroup::kHawaii, 1450, "HONOLULU:968,HILO:967,KAILUA:967,KAHULUI:967"},
    // Call area 7
    {"AZ", '7', PrefixGroup::kUsMainland, 7200,
     "PHOENIX:850,TUCSON:857,MESA:852,FLAGSTAFF:860,PRESCOTT:863"},
    {"ID", '7', PrefixGroup::kUsMainland, 1800,
     "BOISE:837,POCATELLO:832,IDAHO FALLS:834,COEUR D ALENE:838"},
    {"MT", '7', PrefixGroup::kUsMainland, 1100,
     "BILLINGS:591,MISSOULA:598,GREAT FALLS:594,HELENA:596"},
    {"NV", '7', PrefixGroup::kUsMainland, 3100,
     "LAS VEGAS:891,RENO:895,CARSON CITY:897,HENDERSON:890"},
    {"OR", '7', PrefixGroup::kUsMainland, 4200,
     "PORTLAND:972,EUGENE:974,SALEM:973,BEND:977,MEDFORD:975"},
    {"UT", '7', PrefixGroup::kUsMainland, 3300,
     "SALT LAKE CITY:841,PROVO:846,OGDEN:844,ST GEORGE:847"},
    {"WA", '7', PrefixGroup::kUsMainland, 7700,
     "SEATTLE:981,SPOKANE:992,TACOMA:984,VANCOUVER:986,BELLINGHAM:982,OLYMPIA:985"},
    {"WY", '7', PrefixGroup::kUsMainland, 580, "CHEYENNE:820,CASPER:826,LARAMIE:820,SHERIDAN:828"},
    {"AK", '7', PrefixGroup::kAlaska, 730, "ANCHORAGE:995,FAIRBANKS:997,JUNEAU:998,WASILLA:996"},
    // Call area 8
    {"MI", '8', PrefixGroup::kUsMainland, 10100,
     "DETROIT:482,GRAND RAPIDS:495,LANSING:489,ANN ARBOR:481,FLINT:485,KALAMAZOO:490"},
    {"OH", '8', PrefixGroup::kUsMainland, 11800,
     "COLUMBUS:432,CLEVELAND:441,CINCINNATI:452,TOLEDO:436,AKRON:443,DAYTON:454"},
    {"WV", '8', PrefixGroup::kUsMainland, 1800,
     "CHARLESTON:253,HUNTINGTON:257,MORGANTOWN:265,WHEELING:260"},
    // Call area 9
    {"IL", '9', PrefixGroup::kUsMainland, 12800,
     "CHICAGO:606,SPRINGFIELD:627,PEORIA:616,ROCKFORD:611,NAPERVILLE:605,CHAMPAIGN:618"},
    {"IN", '9', PrefixGroup::kUsMainland, 6800,
     "INDIANAPOLIS:462,FORT WAYNE:468,EVANSVILLE:477,SOUTH BEND:466,BLOOMINGTON:474"},
    {"WI", '9', PrefixGroup::kUsMainland, 5900,
     "MILWAUKEE:532,MADISON:537,GREEN BAY:543,KENOSHA:531,EAU CLAIRE:547"},
    // Call area 0
    {"CO", '0', PrefixGroup::kUsMainland, 5800,
     "DENVER:802,COLORADO SPRINGS:809,BOULDER:803,FORT COLLINS:805,PUEBLO:810"},
    {"IA", '0', PrefixGroup::kUsMainland, 3200,
     "DES MOINES:503,CEDAR RAPIDS:524,DAVENPORT:528,SIOUX CITY:511,AMES:500"},
    {"KS", '0', PrefixGroup::kUsMainland, 2900,
     "WICHITA:672,TOPEKA:666,OVERLAND PARK:662,LAWRENCE:660"},
    {"MN", '0', PrefixGroup::kUsMainland, 5700,
     "MINNEAPOLIS:554,ST PAUL:551,DULUTH:558,ROCHESTER:559,ST CLOUD:563"},
    {"MO", '0', PrefixGroup::kUsMainland, 6200,
     "KANSAS CITY:641,ST LOUIS:631,SPRINGFIELD:658,COLUMBIA:652,JEFFERSON CITY:651"},
    {"NE", '0', PrefixGroup::kUsMainland, 2000,
     "OMAHA:681,LINCOLN:685,GRAND ISLAND:688,KEARNEY:688"},
    {"ND", '0', PrefixGroup::kUsMainland, 780, "FARGO:581,BISMARCK:585,GRAND FORKS:582,MINOT:587"},
    {"SD", '0', PrefixGroup::kUsMainland, 890,
     "SIOUX FALLS:571,RAPID CITY:577,ABERDEEN:574,PIERRE:575"},
    // Canada
    {"NS", '1', PrefixGroup::kCanadaVeVa, 990,
     "HALIFAX:B3H B3K B3M,SYDNEY:B1P,TRURO:B2N,DARTMOUTH:B2Y"},
    {"QC", '2', PrefixGroup::kCanadaVeVa, 8600,
     "MONTREAL:H2X H3A H1A H4B,QUEBEC:G1R G1V G2B,SHERBROOKE:J1H J1J,GATINEAU:J8T J9H,"
     "TROIS RIVIERES:G8T,LAVAL:H7N"},
    {"ON", '3', PrefixGroup::kCanadaVeVa, 14900,
     "TORONTO:M4C M5V M6H M1B M9A,OTTAWA:K1A K1P K2B K2G,HAMILTON:L8P L9A,LONDON:N6A N5V,"
     "KINGSTON:K7L K7M,SUDBURY:P3A P3E,THUNDER BAY:P7B,WINDSOR:N9A N8X"},
    {"MB", '4', PrefixGroup::kCanadaVeVa, 1400, "WINNIPEG:R2C R3T R3C,BRANDON:R7A,STEINBACH:R5G"},
    {"SK", '5', PrefixGroup::kCanadaVeVa, 1200,
     "SASKATOON:S7K S7N,REGINA:S4P S4S,PRINCE ALBERT:S6V,MOOSE JAW:S6H"},
    {"AB", '6', PrefixGroup::kCanadaVeVa, 4400,
     "CALGARY:T2P T3A T2E,EDMONTON:T5J T6E T5A,RED DEER:T4N,LETHBRIDGE:T1J"},
    {"BC", '7', PrefixGroup::kCanadaVeVa, 5100,
     "VANCOUVER:V5K V6B V6E,VICTORIA:V8W V9A,KELOWNA:V1Y,PRINCE GEORGE:V2L,NANAIMO:V9R,"
     "SURREY:V3S"},
    {"NT", '8', PrefixGroup::kCanadaVe, 45, "YELLOWKNIFE:X1A,HAY RIVER:X0E"},
    {"NB", '9', PrefixGroup::kCanadaVe, 780,
     "SAINT JOHN:E2L E2K,MONCTON:E1C E1A,FREDERICTON:E3B E3A"},
    {"NL", '1', PrefixGroup::kCanadaVo, 470, "ST JOHNS:A1B A1C A1E,CORNER BROOK:A2H,GANDER:A1V"},
    {"NL", '2', PrefixGroup::kCanadaVo, 30, "HAPPY VALLEY:A0P,LABRADOR CITY:A2V"},
    {"NU", '0', PrefixGroup::kCanadaVy, 40, "IQALUIT:X0A,RANKIN INLET:X0C"},
    {"YT", '1', PrefixGroup::kCanadaVy, 42, "WHITEHORSE:Y1A,DAWSON CITY:Y0B"},
    {"PE", '2', PrefixGroup::kCanadaVy, 160, "CHARLOTTETOWN:C1A C1E,SUMMERSIDE:C1N"},
};
// Counts rows, not distinct regions: there are 66 rows and 65 codes, because NL stands twice, with
// digit 1 and with digit 2. The code alone is therefore no key for a lookup. Nor is the digit: CT
// and NS both have 1, and only the prefix group tells those two apart. Within the Canadian rows
// the pair of group and digit is unique, while several mainland states share one pair.
const int kRegionCount = COUNT_OF(kRegions);

// Frequencies roughly those of a North American directory: a few names are very common.
const WeightedName kCommonLastNames[] = {
    {"SMITH", 8280},     {"JOHNSON", 6550},   {"WILLIAMS", 5500}, {"BROWN", 4840},
    {"JONES", 4800},     {"MILLER", 4140},    {"DAVIS", 3930},    {"GARCIA", 1700},
    {"RODRIGUEZ", 1000}, {"WILSON", 2820},    {"MARTINEZ", 950},  {"ANDERSON", 2750},
    {"TAYLOR", 2620},    {"THOMAS", 2640},    {"HERNANDEZ", 900}, {"MOORE", 2410},
    {"MARTIN", 2320},    {"JACKSON", 2350},   {"THOMPSON", 2220}, {"WHITE", 2200},
    {"LOPEZ", 750},      {"LEE", 2280},       {"GONZALEZ", 750},  {"HARRIS", 2000},
    {"CLARK", 1920},     {"LEWIS", 1810},     {"ROBINSON", 1770}, {"WALKER", 1750},
    {"PEREZ", 600},      {"HALL", 1380},      {"YOUNG", 1620},    {"ALLEN", 1620},
    {"SANCHEZ", 550},    {"WRIGHT", 1570},    {"KING", 1590},     {"SCOTT", 1500},
    {"GREEN", 1450},     {"BAKER", 1410},     {"ADAMS", 1420},    {"NELSON", 1410},
    {"HILL", 1450},      {"RAMIREZ", 500},    {"CAMPBELL", 1300}, {"MITCHELL", 1290},
    {"ROBERTS", 1270},   {"CARTER", 1270},    {"PHILLIPS", 1100}, {"EVANS", 1100},
    {"TURNER", 1080},    {"TORRES", 450},     {"PARKER", 1040},   {"COLLINS", 1040},
    {"EDWARDS", 1030},   {"STEWART", 1030},   {"FLORES", 450},    {"MORRIS", 980},
    {"NGUYEN", 600},     {"MURPHY", 980},     {"RIVERA", 450},    {"COOK", 970},
    {"ROGERS", 970},     {"MORGAN", 900},     {"PETERSON", 890},  {"COOPER", 880},
    {"REED", 880},       {"BAILEY", 870},     {"BELL", 870},      {"GOMEZ", 400},
    {"KELLY", 840},      {"HOWARD", 830},     {"WARD", 830},      {"COX", 820},
    {"DIAZ", 400},       {"RICHARDSON", 800}, {"WOOD", 800},      {"WATSON", 790},
    {"BROOKS", 790},     {"BENNETT", 780},    {"GRAY", 780},      {"JAMES", 770},
    {"REYES", 350},      {"CRUZ", 350},       {"HUGHES", 750},    {"PRICE", 740},
    {"MYERS", 720},      {"LONG", 720},       {"FOSTER", 710},    {"SANDERS", 740},
    {"ROSS", 720},       {"MORALES", 350},    {"POWELL", 670},    {"SULLIVAN", 650},
    {"RUSSELL", 660},    {"ORTIZ", 300},      {"JENKINS", 670},   {"GUTIERREZ", 300},
    {"PERRY", 660},      {"BUTLER", 650},     {"BARNES", 640},    {"FISHER", 620},
    {"HENDERSON", 610},  {"COLEMAN", 600},    {"SIMMONS", 590},   {"PATTERSON", 590},
    {"JORDAN", 580},     {"REYNOLDS", 580},   {"HAMILTON", 570},  {"GRAHAM", 560},
    {"KIM", 550},        {"GONZALES", 250},   {"ALEXANDER", 550}, {"RAMOS", 250},
    {"WALLACE", 550},    {"GRIFFIN", 550},    {"WEST", 540},      {"COLE", 540},
    {"HAYES", 540},      {"CHAVEZ", 250},     {"GIBSON", 530},    {"BRYANT", 540},
    {"ELLIS", 530},      {"STEVENS", 530},    {"MURRAY", 520},    {"FORD", 520},
    {"MARSHALL", 520},   {"OWENS", 510},      {"MCDONALD", 510},  {"HARRISON", 510},
    {"RUIZ", 250},       {"KENNEDY", 500},    {"WELLS", 500},     {"ALVAREZ", 250},
    {"WOODS", 490},      {"MENDOZA", 250},    {"CASTILLO", 250},  {"OLSON", 480},
    {"WEBB", 480},       {"WASHINGTON", 470}, {"TUCKER", 470},    {"FREEMAN", 460},
    {"BURNS", 460},      {"HENRY", 460},      {"VASQUEZ", 250},   {"SNYDER", 460},
    {"SIMPSON", 450},    {"CRAWFORD", 450},   {"JIMENEZ", 250},   {"PORTER", 450},
    {"MASON", 450},      {"SHAW", 450},       {"GORDON", 440},    {"WAGNER", 440},
    {"HUNTER", 440},     {"ROMERO", 250},     {"HICKS", 430},     {"DIXON", 430},
    {"HUNT", 430},       {"PALMER", 420},     {"ROBERTSON", 420}, {"BLACK", 420},
    {"HOLMES", 420},     {"STONE", 410},      {"MEYER", 410},     {"BOYD", 410},
    {"MILLS", 400},      {"WARREN", 400},     {"FOX", 400},       {"ROSE", 400},
    {"RICE", 400},       {"MORENO", 250},     {"SCHMIDT", 400},   {"PATEL", 300},
    {"FERGUSON", 390},   {"NICHOLS", 390},    {"HERRERA", 200},   {"MEDINA", 200},
    {"RYAN", 390},       {"FERNANDEZ", 200},  {"WEAVER", 380},    {"DANIELS", 380},
    {"STEPHENS", 380},   {"GARDNER", 380},    {"PAYNE", 370},     {"KELLEY", 370},
    {"DUNN", 370},       {"PIERCE", 370},     {"ARNOLD", 370},    {"TRAN", 300},
    {"SPENCER", 370},    {"PETERS", 360},     {"HAWKINS", 360},   {"GRANT", 360},
    {"HANSEN", 360},     {"CASTRO", 200},     {"HOFFMAN", 360},   {"HART", 360},
    {"ELLIOTT", 350},    {"CUNNINGHAM", 350}, {"KNIGHT", 350},    {"BRADLEY", 350},
    {"MCCARTHY", 250},   {"O'BRIEN", 250},    {"O'CONNOR", 200},  {"MACDONALD", 300},
    {"VAN DYKE", 90},    {"VAN HORN", 80},    {"VANCE", 110},     {"VAN BUREN", 40},
    {"DE LA CRUZ", 60},  {"ST JOHN", 50},     {"LA ROSA", 40},    {"MC NEIL", 30},
};
// The order of the rows does not change the odds, since each carries its own weight: in a weighted
// draw SMITH at 8280 is 276 times as likely as MC NEIL at 30. It does change results, because
// WeightedPick returns the index whose cumulative range holds the random number, so moving a row
// gives the same seed different names. The closing rows include blanks and apostrophes, as in DE
// LA CRUZ and O'BRIEN, so a last name is not always one plain word.
const int kCommonLastNameCount = COUNT_OF(kCommonLastNames);

// The weights count only against each other, so TREMBLAY at 4000 says nothing about SMITH at 8280
// in the table above. They add up to 46050: in a WeightedPick filled from this table, points 0 to
// 3999 give TREMBLAY, close to 8.7%, and 4000 to 6999 give GAGNON. Names are plain capitals
// without accents, such as COTE and LEVESQUE, which keeps one character to one byte.
const WeightedName kFrenchLastNames[] = {
    {"TREMBLAY", 4000},  {"GAGNON", 3000},   {"ROY", 2600},      {"COTE", 2200},
    {"BOUCHARD", 2100},  {"GAUTHIER", 1900}, {"MORIN", 1800},    {"LAVOIE", 1700},
    {"FORTIN", 1600},    {"GAGNE", 1500},    {"OUELLET", 1400},  {"PELLETIER", 1400},
    {"BELANGER", 1300},  {"LEVESQUE", 1300}, {"BERGERON", 1200}, {"LEBLANC", 1200},
    {"PAQUETTE", 1000},  {"GIRARD", 1000},   {"SIMARD", 1000},   {"BOUCHER", 1000},
    {"CARON", 950},      {"BEAULIEU", 900},  {"CLOUTIER", 900},  {"DUBE", 900},
    {"POIRIER", 850},    {"FOURNIER", 850},  {"LAPOINTE", 800},  {"LECLERC", 800},
    {"LEFEBVRE", 800},   {"POULIN", 750},    {"THIBAULT", 750},  {"ST PIERRE", 600},
    {"DESJARDINS", 600}, {"NADEAU", 700},    {"LANDRY", 700},
};
const int kFrenchLastNameCount = COUNT_OF(kFrenchLastNames);

// Rows run roughly from common to rare but are not sorted: JOSE at 300 stands between two rows of
// 550. Code that wants the commonest names must therefore read the weights and not take the first
// few rows. Spellings and short forms are rows with their own share, such as STEVEN, STEPHEN and
// STEVE.
const WeightedName kMaleFirstNames[] = {
    {"JAMES", 3300},   {"JOHN", 3300},     {"ROBERT", 3200},      {"MICHAEL", 2600},
    {"WILLIAM", 2500}, {"DAVID", 2400},    {"RICHARD", 1700},     {"CHARLES", 1500},
    {"JOSEPH", 1400},  {"THOMAS", 1400},   {"CHRISTOPHER", 1000}, {"DANIEL", 1000},
    {"PAUL", 900},     {"MARK", 900},      {"DONALD", 900},       {"GEORGE", 900},
    {"KENNETH", 800},  {"STEVEN", 800},    {"EDWARD", 800},       {"BRIAN", 750},
    {"RONALD", 750},   {"ANTHONY", 700},   {"KEVIN", 650},        {"JASON", 600},
    {"MATTHEW", 600},  {"GARY", 600},      {"TIMOTHY", 550},      {"JOSE", 300},
    {"LARRY", 550},    {"JEFFREY", 550},   {"FRANK", 550},        {"SCOTT", 500},
    {"ERIC", 500},     {"STEPHEN", 500},   {"ANDREW", 500},       {"RAYMOND", 450},
    {"GREGORY", 450},  {"JOSHUA", 400},    {"JERRY", 400},        {"DENNIS", 400},
    {"WALTER", 400},   {"PATRICK", 400},   {"PETER", 380},        {"HAROLD", 380},
    {"DOUGLAS", 380},  {"HENRY", 370},     {"CARL", 370},         {"ARTHUR", 360},
    {"RYAN", 350},     {"ROGER", 350},     {"JOE", 330},          {"JUAN", 200},
    {"JACK", 320},     {"ALBERT", 320},    {"JONATHAN", 320},     {"JUSTIN", 300},
    {"TERRY", 300},    {"GERALD", 300},    {"KEITH", 300},        {"SAMUEL", 300},
    {"WILLIE", 280},   {"RALPH", 280},     {"LAWRENCE", 280},     {"NICHOLAS", 280},
    {"ROY", 270},      {"BENJAMIN", 270},  {"BRUCE", 270},        {"BRANDON", 250},
    {"ADAM", 250},     {"HARRY", 250},     {"FRED", 250},         {"WAYNE", 250},
    {"BILLY", 240},    {"STEVE", 240},     {"LOUIS", 240},        {"JEREMY", 230},
    {"AARON", 230},    {"RANDY", 220},     {"HOWARD", 220},       {"EUGENE", 220},
    {"CARLOS", 150},   {"RUSSELL", 210},   {"BOBBY", 210},        {"VICTOR", 200},
    {"MARTIN", 200},   {"ERNEST", 200},    {"PHILLIP", 200},      {"TODD", 200},
    {"JESSE", 190},    {"CRAIG", 190},     {"ALAN", 190},         {"SHAWN", 180},
    {"CLARENCE", 180}, {"SEAN", 180},      {"PHILIP", 180},       {"CHRIS", 180},
    {"JOHNNY", 170},   {"EARL", 170},      {"JIMMY", 170},        {"ANTONIO", 120},
    {"DANNY", 160},    {"BRYAN", 160},     {"TONY", 160},         {"LUIS", 120},
    {"MIKE", 150},     {"STANLEY", 150},   {"LEONARD", 150},      {"NATHAN", 150},
    {"DALE", 150},     {"MANUEL", 100},    {"RODNEY", 140},       {"CURTIS", 140},
    {"NORMAN", 140},   {"ALLEN", 140},     {"MARVIN", 130},       {"VINCENT", 130},
    {"GLENN", 130},    {"JEFFERY", 130},   {"TRAVIS", 130},       {"JEFF", 130},
    {"CHAD", 120},     {"JACOB", 120},     {"LEE", 120},          {"MELVIN", 120},
    {"ALFRED", 120},   {"KYLE", 120},      {"FRANCIS", 110},      {"BRADLEY", 110},
    {"HERBERT", 110},  {"FREDERICK", 110}, {"RAY", 110},          {"JOEL", 110},
    {"EDWIN", 100},    {"DON", 100},       {"EDDIE", 100},        {"RICKY", 100},
    {"TROY", 100},     {"RANDALL", 100},   {"BARRY", 100},        {"ALEXANDER", 100},
    {"BERNARD", 100},  {"MARIO", 80},      {"LEROY", 90},         {"FRANCISCO", 60},
    {"MARCUS", 90},    {"MICHEAL", 60},    {"THEODORE", 90},      {"CLIFFORD", 90},
    {"MIGUEL", 60},    {"OSCAR", 80},      {"JAY", 80},           {"JIM", 80},
    {"TOM", 80},       {"CALVIN", 80},     {"ALEX", 80},          {"JON", 80},
    {"RONNIE", 70},    {"BILL", 70},       {"LLOYD", 70},         {"TOMMY", 70},
    {"LEON", 70},      {"DEREK", 70},      {"WARREN", 70},        {"DARRELL", 70},
};
const int kMaleFirstNameCount = COUNT_OF(kMaleFirstNames);

// The 2600 of MARY and the 2600 of MICHAEL in the men's table do not mean equal chances, because
// each table has its own total. How many stations go to men and how many to women has to be
// settled before a table is drawn from; nothing in the rows expresses it.
const WeightedName kFemaleFirstNames[] = {
    {"MARY", 2600},     {"PATRICIA", 1100},  {"LINDA", 1000},    {"BARBARA", 980},
    {"ELIZABETH", 930}, {"JENNIFER", 930},   {"MARIA", 500},     {"SUSAN", 800},
    {"MARGARET", 770},  {"DOROTHY", 720},    {"LISA", 700},      {"NANCY", 670},
    {"KAREN", 670},     {"BETTY", 660},      {"HELEN", 660},     {"SANDRA", 630},
    {"DONNA", 580},     {"CAROL", 580},      {"RUTH", 560},      {"SHARON", 550},
    {"MICHELLE", 540},  {"LAURA", 540},      {"SARAH", 530},     {"KIMBERLY", 500},
    {"DEBORAH", 490},   {"JESSICA", 490},    {"SHIRLEY", 480},   {"CYNTHIA", 470},
    {"ANGELA", 470},    {"MELISSA", 460},    {"BRENDA", 450},    {"AMY", 450},
    {"ANNA", 440},      {"REBECCA", 430},    {"VIRGINIA", 430},  {"KATHLEEN", 420},
    {"PAMELA", 420},    {"MARTHA", 420},     {"DEBRA", 410},     {"AMANDA", 400},
    {"STEPHANIE", 400}, {"CAROLYN", 390},    {"CHRISTINE", 390}, {"MARIE", 380},
    {"JANET", 380},     {"CATHERINE", 370},  {"FRANCES", 370},   {"ANN", 360},
    {"JOYCE", 360},     {"DIANE", 350},      {"ALICE", 350},     {"JULIE", 340},
    {"HEATHER", 340},   {"TERESA", 330},     {"DORIS", 330},     {"GLORIA", 320},
    {"EVELYN", 320},    {"JEAN", 310},       {"CHERYL", 310},    {"MILDRED", 300},
    {"KATHERINE", 300}, {"JOAN", 300},       {"ASHLEY", 290},    {"JUDITH", 290},
    {"ROSE", 280},      {"JANICE", 280},     {"KELLY", 280},     {"NICOLE", 270},
    {"JUDY", 270},      {"CHRISTINA", 260},  {"KATHY", 260},     {"THERESA", 250},
    {"BEVERLY", 250},   {"DENISE", 250},     {"TAMMY", 240},     {"IRENE", 240},
    {"JANE", 240},      {"LORI", 230},       {"RACHEL", 230},    {"MARILYN", 230},
    {"ANDREA", 220},    {"KATHRYN", 220},    {"LOUISE", 220},    {"SARA", 210},
    {"ANNE", 210},      {"JACQUELINE", 210}, {"WANDA", 210},     {"BONNIE", 200},
    {"JULIA", 200},     {"RUBY", 200},       {"LOIS", 200},      {"TINA", 190},
    {"PHYLLIS", 190},   {"NORMA", 190},      {"PAULA", 190},     {"DIANA", 180},
    {"ANNIE", 180},     {"LILLIAN", 180},    {"EMILY", 180},     {"ROBIN", 170},
    {"PEGGY", 170},     {"CRYSTAL", 170},    {"GLADYS", 170},    {"RITA", 170},
    {"DAWN", 160},      {"CONNIE", 160},     {"FLORENCE", 160},  {"TRACY", 160},
    {"EDNA", 150},      {"TIFFANY", 150},    {"CARMEN", 100},    {"ROSA", 100},
    {"CINDY", 150},     {"GRACE", 150},      {"WENDY", 150},     {"VICTORIA", 150},
    {"EDITH", 140},     {"KIM", 140},        {"SHERRY", 140},    {"SYLVIA", 140},
    {"JOSEPHINE", 140}, {"THELMA", 140},     {"SHANNON", 130},   {"SHEILA", 130},
    {"ETHEL", 130},     {"ELLEN", 130},      {"ELAINE", 130},    {"MARJORIE", 130},
    {"CARRIE", 120},    {"CHARLOTTE", 120},  {"MONICA", 120},    {"ESTHER", 120},
    {"PAULINE", 120},   {"EMMA", 120},       {"JUANITA", 80},    {"ANITA", 110},
};
const int kFemaleFirstNameCount = COUNT_OF(kFemaleFirstNames);

// Men's and women's names share this table: the women's names begin at MARIE, index 22, and run to
// the end. A row carries no mark of the sex, so it has to be worked out from the name or its
// index, and inserting a row before MARIE moves that index. The weights total 30500, of which the
// rows from MARIE on hold 4400, so a weighted draw gives one of them about 14% of the time.
const WeightedName kFrenchFirstNames[] = {
    {"JEAN", 3000},   {"PIERRE", 2000}, {"MICHEL", 2000},  {"ANDRE", 1800},   {"CLAUDE", 1500},
    {"GILLES", 1300}, {"DENIS", 1200},  {"LUC", 1200},     {"ALAIN", 1200},   {"GUY", 1100},
    {"MARC", 1100},   {"DANIEL", 1000}, {"JACQUES", 1000}, {"NORMAND", 900},  {"REAL", 800},
    {"YVES", 800},    {"SERGE", 800},   {"FRANCOIS", 800}, {"STEPHANE", 700}, {"MARTIN", 700},
    {"SYLVAIN", 600}, {"ROGER", 600},   {"MARIE", 800},    {"SYLVIE", 500},   {"NATHALIE", 500},
    {"FRANCE", 400},  {"JOHANNE", 400}, {"LINE", 300},     {"DIANE", 400},    {"LOUISE", 400},
    {"CHANTAL", 400}, {"MANON", 300},
};
// Some names stand in more than one first-name table: DANIEL, MARTIN and ROGER are here and among
// the men's names, and JEAN leads this table but is a woman's name in the one before. A list
// merged from the tables would hold them twice unless it is checked for duplicates.
const int kFrenchFirstNameCount = COUNT_OF(kFrenchFirstNames);

// The 75 starts and 40 ends can make 3000 pairs, and a middle between them adds up to 75 x 15 x 40
// = 45000 more, well above the 20,000 or so surnames of the realistic mode. The longest such join
// has 14 letters, for example THORN, ING and INGTON.
const char* const kNameStarts[] = {
    "AB",   "AL",    "AMES",  "AR",   "ASH",  "BAR",  "BEL",  "BER",  "BLACK", "BLAN",  "BRAD",
    "BRAN", "BRIN",  "BROCK", "CAL",  "CAR",  "CHAM", "CLAY", "COR",  "CRAN",  "DAL",   "DEN",
    "DOR",  "DRAKE", "DUN",   "EL",   "EN",   "FAIR", "FAR",  "FEL",  "FOR",   "GAR",   "GIL",
    "GOLD", "GRAN",  "HAL",   "HAR",  "HAZ",  "HEL",  "HOL",  "HOLL", "KEL",   "KEN",   "KIR",
    "LAM",  "LAN",   "LIND",  "LOCK", "MAR",  "MEL",  "MER",  "MOR",  "NOR",   "OAK",   "PEN",
    "RAD",  "RAN",   "RED",   "ROCK", "ROTH", "SAL",  "SHEL", "STAN", "STOCK", "STRAT", "SUM",
    "TAL",  "THORN", "TREM",  "WAL",  "WEST", "WHIT", "WIN",  "WOL",  "YAR",
};
const int kNameStartCount = COUNT_OF(kNameStarts);

const char* const kNameMiddles[] = {
    "A", "E", "I", "O", "AN", "EN", "ER", "IN", "ING", "AL", "EL", "OR", "AM", "ES", "IS",
};
const int kNameMiddleCount = COUNT_OF(kNameMiddles);

// Whole words (WOOD, FIELD) stand beside fragments that open with a vowel (ETT, OWSKI); none has a
// blank, so a join stays one word. A join can also equal a name from the weighted lists: BRAD and
// LEY give BRADLEY, which kCommonLastNames holds already.
const char* const kNameEnds[] = {
    "TON",  "LEY",  "SON",   "MAN",   "FORD",   "WOOD", "BERG",  "STEIN", "FIELD", "WELL",
    "HART", "LAND", "STROM", "QUIST", "INGTON", "ETT",  "ISON",  "BY",    "DALE",  "BROOK",
    "MORE", "WICK", "HAM",   "DEN",   "HOLM",   "NESS", "RIDGE", "SHAW",  "STEAD", "WORTH",
    "AWAY", "ELL",  "OW",    "ICK",   "ARD",    "ELLI", "ETTI",  "OSKI",  "OWSKI", "ENKO",
};
const int kNameEndCount = COUNT_OF(kNameEnds);

// No start is the beginning of another start, so with the 24 distinct ends every one of the 38 x
// 24 = 912 pairs spells a different name. A new entry can break this: with MARI added, MARI and ON
// would give MARION, the same as MAR and ION.
const char* const kFirstNameStarts[] = {
    "AL",  "AR",  "BEN", "BER", "BRI", "CAL", "CAR", "CHRIS", "DAL", "DAR", "DEL", "DON", "EL",
    "EM",  "FER", "GAR", "GER", "HAR", "JA",  "JER", "JO",    "KAR", "KEL", "LA",  "LEN", "LOR",
    "MAR", "MEL", "MIL", "NOR", "OR",  "RAY", "ROS", "SHA",   "TER", "VAL", "WIL", "ZAN",
};
const int kFirstNameStartCount = COUNT_OF(kFirstNameStarts);

// Joined names can still meet the weighted lists: MAR with Y gives MARY, and CAL with VIN gives
// CALVIN. Nothing here says whether a joined name is a man's or a woman's, so that has to be
// decided when the name is made and kept beside it.
const char* const kFirstNameEnds[] = {
    "AN",   "ANDO", "EEN", "ELL", "ENE", "ETTE", "IAS", "ICK", "IE", "IN",   "INA", "ION",
    "ISSA", "ITA",  "OLD", "ON",  "ORD", "RIC",  "TON", "VIN", "Y",  "ENCE", "ETH", "ISON",
};
const int kFirstNameEndCount = COUNT_OF(kFirstNameEnds);

// The words carry their own blank at the end, so prefix and town name are joined as they are: "NEW
// " and DALTON make NEW DALTON. A blank added by the joining code would be doubled.
const char* const kTownPrefixes[] = {
    "", "", "", "", "", "", "NEW ", "EAST ", "WEST ", "NORTH ", "SOUTH ", "LAKE ", "PORT ", "FORT ",
};
const int kTownPrefixCount = COUNT_OF(kTownPrefixes);

// Here the blank comes first, the mirror image of kTownPrefixes. A new suffix without it would run
// into the name, as in DALTONFALLS.
const char* const kTownSuffixes[] = {
    "", "", "", "", "", "", "", " SPRINGS", " FALLS", " CITY", " JUNCTION", " HEIGHTS", " CENTER",
};
const int kTownSuffixCount = COUNT_OF(kTownSuffixes);

// The numbered streets, 1ST to 7TH, open with a digit, so with a house number in front a street
// line can show two numbers in a row, as in 12 2ND ST. Code that takes such a line apart must end
// the house number at the first blank. There is no weight column, so an even draw treats MAIN and
// MESA alike.
const char* const kStreetNames[] = {
    "MAIN",     "OAK",      "PINE",   "MAPLE",   "CEDAR",     "ELM",      "WASHINGTON", "LAKE",
    "HILL",     "PARK",     "WALNUT", "CHURCH",  "HIGH",      "RIVER",    "SPRING",     "CENTER",
    "MILL",     "NORTH",    "SOUTH",  "LINCOLN", "JEFFERSON", "FRANKLIN", "MADISON",    "JACKSON",
    "SUNSET",   "RIDGE",    "MEADOW", "FOREST",  "WILLOW",    "BIRCH",    "CHESTNUT",   "HICKORY",
    "DOGWOOD",  "MAGNOLIA", "VALLEY", "VIEW",    "SCHOOL",    "UNION",    "BROADWAY",   "MARKET",
    "COLLEGE",  "ORCHARD",  "2ND",    "3RD",     "4TH",       "5TH",      "6TH",        "7TH",
    "1ST",      "HARBOR",   "BAY",    "SHORE",   "PRAIRIE",   "CANYON",   "MESA",       "DESERT",
    "HIGHLAND", "GRANT",    "ADAMS",  "MONROE",  "QUEEN",     "KING",     "VICTORIA",
};
const int kStreetNameCount = COUNT_OF(kStreetNames);

// Repeated entries act as weights: in an even draw over the 17 entries ST comes up 3 times in 17,
// AVE, RD and DR 2 in 17 each, and the other eight 1 in 17. Removing the repeats as duplicates
// would flatten those odds. With the 63 street names there are 63 x 12 = 756 different pairs.
const char* const kStreetTypes[] = {
    "ST", "ST", "ST",   "AVE", "AVE", "RD",  "RD",  "DR",   "DR",
    "LN", "CT", "BLVD", "WAY", "PL",  "CIR", "TRL", "PKWY",
};
const int kStreetTypeCount = COUNT_OF(kStreetTypes);

// Each entry is a complete street with its type in front (RUE, BOUL, CH, AV), so nothing from
// kStreetTypes belongs after it; that would give RUE PRINCIPALE ST. Apostrophes and accents are
// left out, so the elided article is a letter on its own in RUE DE L EGLISE.
const char* const kFrenchStreetNames[] = {
    "RUE PRINCIPALE",  "RUE ST JEAN", "RUE NOTRE DAME", "BOUL ST LAURENT", "RUE DE L EGLISE",
    "RUE DES ERABLES", "CH DU LAC",   "RUE ST DENIS",   "AV DES PINS",     "RUE CHAMPLAIN",
};
const int kFrenchStreetNameCount = COUNT_OF(kFrenchStreetNames);

// The generator's lines use | as a separator, so a remark must not contain one, or the text after
// it would read as the next field. The longest entry, EMERGENCY COMMS VOLUNTEER, has 25
// characters.
const char* const kRemarks[] = {
    "VOLUNTEER EXAMINER", "QSL VIA BUREAU",    "SKYWARN SPOTTER", "EMERGENCY COMMS VOLUNTEER",
    "CW OPERATOR",        "DX CLUB MEMBER",    "NET CONTROL",     "REPEATER TRUSTEE",
    "QRP OPERATOR",       "SATELLITE STATION", "CONTEST STATION", "MOBILE ONLY",
};
const int kRemarkCount = COUNT_OF(kRemarks);

// Unlike kTownSuffixes, these have no blank in front, so code that puts a place before them must
// add one: DENVER and ARC become DENVER ARC.
const char* const kClubKinds[] = {
    "AMATEUR RADIO CLUB", "ARC",           "RADIO CLUB", "REPEATER ASSN", "DX ASSN",
    "RADIO SOCIETY",      "EMERGENCY NET",
};
const int kClubKindCount = COUNT_OF(kClubKinds);

// Entries start with a small letter or a digit, except for abbreviations such as CW, DX and QRP,
// so they fit in the middle of a sentence. None has a comma, so several can be listed with commas
// between them. Two independent even draws agree once in 16, so a text that must name two
// different interests has to compare them.
const char* const kInterests[] = {
    "CW on 40 meters", "DX chasing",        "2 meter FM nets", "QRP portable",
    "satellites",      "contests",          "digital modes",   "antenna building",
    "homebrew gear",   "packet radio",      "storm spotting",  "mountaintop activations",
    "slow-scan TV",    "vintage receivers", "fox hunts",       "public service events",
};
const int kInterestCount = COUNT_OF(kInterests);

// Index 0 is Monday and 6 is Sunday. The C library's tm_wday counts from Sunday as 0, so it does
// not fit as it stands; (tm_wday + 6) % 7 gives the index here, turning 0 into 6 and 1 into 0.
const char* const kWeekdays[] = {
    "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday",
};
// A const at namespace scope is visible only in its own source file unless an extern declaration
// comes before it. A further table or count thus needs one in sample_tables.h before other source
// files can use it.
const int kWeekdayCount = COUNT_OF(kWeekdays);

}  // namespace keldrun::tools::sample
