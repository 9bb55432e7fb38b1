-- The rows of the design database. Numbers of kinds and products:
--   id_home     0 none, 1 field, 2 corral, 3 patch, 4 orchard, 5 coop, 6 wild,
--               7 park, 8 flower bed (9, the recipes, come from the foods)
--   id_product  0 none, 1 grain, 2 egg, 3 vegetable, 4 fruit, 5 milk, 6 wool,
--               7 fish, 8 wood, 9 livestock
-- Rows that belong to a content find it by name, so a misspelt name fails
-- the build instead of pointing nowhere.

-- Points needed for each rank; a new profile starts at rank 1.
INSERT INTO ranks (id, points) VALUES
    (0, 0), (1, 0), (2, 25), (3, 75), (4, 125), (5, 225), (6, 325), (7, 450),
    (8, 575), (9, 725), (10, 900), (11, 1075), (12, 1250), (13, 1450), (14, 1650),
    (15, 1875), (16, 2125), (17, 2375), (18, 2625), (19, 2900), (20, 3175),
    (21, 3450), (22, 3750), (23, 4075), (24, 4375), (25, 4700), (26, 5050),
    (27, 5400), (28, 5750), (29, 6125), (30, 6500);

INSERT INTO contents (name, id_home, id_product, price, revenue, id_rank, catalog_picture, catalog_category, catalog_ribbons) VALUES
    -- Every catalog picture is named after its item, so the item's icon is
    -- "interface_icon_" + its name however it is looked up.
    -- Price per tile of each plannable kind, looked up by the kind's name.
    ('TC_FIELD',      0, 0,  40,   0, 0, 'TC_FIELD', 0, 0),
    ('TC_PATCH',      0, 0,  25,   0, 0, 'TC_PATCH', 0, 0),
    ('TC_ORCHARD',    0, 0,  60,   0, 0, 'TC_ORCHARD', 0, 0),
    ('TC_CORRAL',     0, 0,  50,   0, 0, 'TC_CORRAL', 0, 0),
    ('TC_COOP',       0, 0, 300,   0, 0, 'TC_COOP', 0, 0),
    ('TC_PARK',       0, 0, 150,   0, 0, 'TC_PARK', 0, 0),
    -- Field crops.
    ('wheat',         1, 1,  30,  90, 1, 'wheat',  1, 1),
    ('barley',        1, 1,  35, 100, 2, 'barley', 1, 1),
    ('rye',           1, 1,  40, 120, 4, 'rye',    1, 2),
    ('corn',          1, 1,  50, 150, 6, 'corn',   1, 3),
    -- Vegetables of the patches.
    ('carrot',        3, 3,  10,  35, 1, 'carrot',  1, 1),
    ('potato',        3, 3,  12,  40, 1, 'potato',  1, 1),
    ('onion',         3, 3,  14,  45, 3, 'onion',   1, 2),
    ('cabbage',       3, 3,  18,  60, 5, 'cabbage', 1, 2),
    ('pumpkin',       3, 3,  25,  80, 8, 'pumpkin', 1, 3),
    -- Fruit trees; the kind of tree is the name up to its first "_".
    ('apple_red',     4, 4,  80,  60, 2, 'apple_red',   1, 1),
    ('apple_green',   4, 4,  85,  65, 4, 'apple_green', 1, 2),
    ('pear',          4, 4,  90,  70, 5, 'pear',        1, 2),
    ('plum',          4, 4,  95,  75, 7, 'plum',        1, 3),
    ('cherry',        4, 4, 110,  85, 9, 'cherry',      1, 3),
    -- Coop flocks, species + "_" + variant; the revenue is that of one egg.
    ('hen_white',     5, 2, 200,   6, 1, 'hen_white',     1, 1),
    ('hen_brown',     5, 2, 220,   7, 3, 'hen_brown',     1, 2),
    ('duck_white',    5, 2, 260,   9, 5, 'duck_white',    1, 2),
    ('turkey_bronze', 5, 2, 320,  12, 8, 'turkey_bronze', 1, 3),
    -- Corral animals, species + "_" + variant; the ribbons are a newborn's level.
    -- Every sheep is shorn and every horse groomed, so rams and stallions
    -- earn too; bulls are not milked.
    ('cow_brown',     2, 5, 300,  40, 2, 'cow_brown',      1, 1),
    ('cow_spotted',   2, 5, 340,  46, 4, 'cow_spotted',    1, 2),
    ('cow_bull',      2, 9, 400,   0, 2, 'cow_bull',       1, 1),
    ('sheep_white',   2, 6, 150,  20, 3, 'sheep_white',    1, 1),
    ('sheep_black',   2, 6, 170,  24, 6, 'sheep_black',    1, 2),
    ('sheep_ram',     2, 6, 200,  22, 3, 'sheep_ram',      1, 1),
    ('horse_bay',     2, 9, 500,  60, 7, 'horse_bay',      1, 2),
    ('horse_grey',    2, 9, 540,  66, 9, 'horse_grey',     1, 3),
    ('horse_stallion',2, 9, 650,  70, 7, 'horse_stallion', 1, 2),
    -- What wild land, bushes and fishponds give.
    ('wood',          6, 8,   0,  15, 0, 'wood', 0, 0),
    ('berry',         0, 4,   0,   4, 0, 'berry', 0, 0),
    ('fish',          0, 7,   0,  12, 0, 'fish', 0, 0),
    -- Parks; the name after "park_" is their template in the parks file.
    ('park_bench',    7, 0, 300,   0, 2, 'park_bench',    1, 1),
    ('park_fountain', 7, 0, 700,   0, 5, 'park_fountain', 1, 2),
    ('park_gazebo',   7, 0, 1000,  0, 8, 'park_gazebo',   1, 3),
    -- Flowers and decorations of the flower beds. A flower's price is that of
    -- a pack of ten seeds; a seed sells for half a tenth of it, so no pack
    -- costs less than 20.
    ('rose_red',      8, 0,  30,   0, 1, 'rose_red',      1, 1),
    ('rose_white',    8, 0,  30,   0, 2, 'rose_white',    1, 1),
    ('tulip_yellow',  8, 0,  24,   0, 1, 'tulip_yellow',  1, 1),
    ('tulip_red',     8, 0,  24,   0, 3, 'tulip_red',     1, 1),
    ('daisy_white',   8, 0,  20,   0, 1, 'daisy_white',   1, 1),
    ('gnome',         8, 0,  40,   0, 2, 'gnome',         2, 1),
    ('garden_bench',  8, 0,  60,   0, 3, 'garden_bench',  2, 2),
    ('birdbath',      8, 0,  90,   0, 5, 'birdbath',      2, 2),
    ('lantern',       8, 0, 120,   0, 7, 'lantern',       2, 3);

INSERT INTO yields (id_content, bonus_price, discount_price, fitness_weight, weather_weight, work_weight) VALUES
    ((SELECT id FROM contents WHERE name = 'wheat'),       1.4,  0.6,  2, 3, 0.1),
    ((SELECT id FROM contents WHERE name = 'barley'),      1.4,  0.6,  2, 2, 0.1),
    ((SELECT id FROM contents WHERE name = 'rye'),         1.5,  0.55, 1, 4, 0.15),
    ((SELECT id FROM contents WHERE name = 'corn'),        1.6,  0.5,  3, 4, 0.2),
    ((SELECT id FROM contents WHERE name = 'carrot'),      1.3,  0.7,  3, 1, 0.2),
    ((SELECT id FROM contents WHERE name = 'potato'),      1.3,  0.7,  2, 2, 0.2),
    ((SELECT id FROM contents WHERE name = 'onion'),       1.4,  0.65, 3, 2, 0.25),
    ((SELECT id FROM contents WHERE name = 'cabbage'),     1.5,  0.6,  4, 2, 0.3),
    ((SELECT id FROM contents WHERE name = 'pumpkin'),     1.6,  0.5,  5, 3, 0.3),
    ((SELECT id FROM contents WHERE name = 'apple_red'),   1.5,  0.6,  1, 3, 0.0),
    ((SELECT id FROM contents WHERE name = 'apple_green'), 1.5,  0.6,  2, 3, 0.05),
    ((SELECT id FROM contents WHERE name = 'pear'),        1.5,  0.55, 2, 4, 0.05),
    ((SELECT id FROM contents WHERE name = 'plum'),        1.6,  0.5,  3, 4, 0.1),
    ((SELECT id FROM contents WHERE name = 'cherry'),      1.75, 0.5,  4, 5, 0.1);

INSERT INTO vegetables (id_contents, variations, is_big, has_leaves) VALUES
    ((SELECT id FROM contents WHERE name = 'carrot'),  3, 0, 1),
    ((SELECT id FROM contents WHERE name = 'potato'),  2, 0, 1),
    ((SELECT id FROM contents WHERE name = 'onion'),   0, 0, 1),
    ((SELECT id FROM contents WHERE name = 'cabbage'), 2, 1, 0),
    ((SELECT id FROM contents WHERE name = 'pumpkin'), 3, 1, 1);

INSERT INTO flowerbed_props (id_contents, mesh, material, side, is_flower, grow_time) VALUES
    ((SELECT id FROM contents WHERE name = 'rose_red'),     'rose',     'flower_rose1',   1, 1, 40),
    ((SELECT id FROM contents WHERE name = 'rose_white'),   'rose',     'flower_rose2',   1, 1, 40),
    ((SELECT id FROM contents WHERE name = 'tulip_yellow'), 'tulip',    'flower_tulip1',  1, 1, 30),
    ((SELECT id FROM contents WHERE name = 'tulip_red'),    'tulip',    'flower_tulip2',  1, 1, 30),
    ((SELECT id FROM contents WHERE name = 'daisy_white'),  'daisy',    'flower_daisy1',  1, 1, 20),
    ((SELECT id FROM contents WHERE name = 'gnome'),        'gnome',    'deco_gnome0',    1, 0, 0),
    ((SELECT id FROM contents WHERE name = 'garden_bench'), 'garden_bench', 'deco_garden_bench0', 2, 0, 0),
    ((SELECT id FROM contents WHERE name = 'birdbath'),     'birdbath', 'deco_birdbath0', 2, 0, 0),
    ((SELECT id FROM contents WHERE name = 'lantern'),      'lantern',  'deco_lantern0',  1, 0, 0);

-- Every animal type the animal templates can make: the corral animals with
-- their males, and the coop birds with their cocks and chicks.
INSERT INTO animals (id_contents, is_male, animal_name) VALUES
    ((SELECT id FROM contents WHERE name = 'cow_brown'),      0, 'cow_brown'),
    ((SELECT id FROM contents WHERE name = 'cow_spotted'),    0, 'cow_spotted'),
    ((SELECT id FROM contents WHERE name = 'cow_bull'),       1, 'cow_bull'),
    ((SELECT id FROM contents WHERE name = 'sheep_white'),    0, 'sheep_white'),
    ((SELECT id FROM contents WHERE name = 'sheep_black'),    0, 'sheep_black'),
    ((SELECT id FROM contents WHERE name = 'sheep_ram'),      1, 'sheep_ram'),
    ((SELECT id FROM contents WHERE name = 'horse_bay'),      0, 'horse_bay'),
    ((SELECT id FROM contents WHERE name = 'horse_grey'),     0, 'horse_grey'),
    ((SELECT id FROM contents WHERE name = 'horse_stallion'), 1, 'horse_stallion'),
    ((SELECT id FROM contents WHERE name = 'hen_white'),      0, 'hen_white'),
    ((SELECT id FROM contents WHERE name = 'hen_brown'),      0, 'hen_brown'),
    ((SELECT id FROM contents WHERE name = 'hen_white'),      1, 'hen_cock'),
    ((SELECT id FROM contents WHERE name = 'hen_white'),      0, 'hen_chicken'),
    ((SELECT id FROM contents WHERE name = 'duck_white'),     0, 'duck_white'),
    ((SELECT id FROM contents WHERE name = 'duck_white'),     1, 'duck_cock'),
    ((SELECT id FROM contents WHERE name = 'duck_white'),     0, 'duck_chicken'),
    ((SELECT id FROM contents WHERE name = 'turkey_bronze'),  0, 'turkey_bronze'),
    ((SELECT id FROM contents WHERE name = 'turkey_bronze'),  1, 'turkey_cock'),
    ((SELECT id FROM contents WHERE name = 'turkey_bronze'),  0, 'turkey_chicken'),
    ((SELECT id FROM contents WHERE name = 'hen_white'),      0, 'chicken_yellow');

-- Effects: 0 none, 1 changes the attribute id_trait_modifier (1 strength,
-- 2 dexterity, 3 vitality, 4 morale) by effect_param, 2 takes away fatigue.
INSERT INTO foods (name, portion_costs, preparation_time, cooking_time, popularity, id_food_effect, id_trait_modifier, effect_param, id_rank, catalog_picture) VALUES
    ('bread',          4, 1, 2, 0, 0, 0, 0, 1, 'interface_icon_bread'),
    ('porridge',       3, 1, 1, 1, 0, 0, 0, 1, 'interface_icon_porridge'),
    ('vegetable_soup', 6, 2, 2, 1, 1, 3, 1, 2, 'interface_icon_vegetable_soup'),
    ('omelette',       7, 1, 1, 2, 1, 1, 1, 3, 'interface_icon_omelette'),
    ('herb_tea',       5, 0, 1, 1, 2, 0, 1, 4, 'interface_icon_herb_tea'),
    ('fish_stew',      9, 2, 3, 2, 1, 2, 1, 5, 'interface_icon_fish_stew'),
    ('apple_pie',     10, 3, 3, 3, 1, 4, 2, 6, 'interface_icon_apple_pie'),
    ('roast_chicken', 14, 3, 4, 3, 2, 0, 2, 8, 'interface_icon_roast_chicken');

INSERT INTO props (name, model, controller_class, has_active_entity, action_points) VALUES
    ('well',         'misc_well.mesh',             'PropWell',        1, ''),
    ('bucket',       'misc_well_bucket.mesh',      'PropBucket',      1, '1.2 0;-1.2 0'),
    ('food_stack',   'misc_foodplate_stack.model', 'PropFoodStack',   1, ''),
    -- The seats around the eating table, one per meal on the plate.
    ('salver',       'misc_foodplate.model',       'PropSalver',      1, '-1.4 0.8;1.4 0.8;-1.4 -0.8;1.4 -0.8'),
    ('cradle',       'misc_cradle.model',          'PropCradle',      1, '0 1.1'),
    ('cradle_empty', 'misc_cradle_empty.mesh',     'PropCradleEmpty', 1, ''),
    ('park_bench',   'misc_park_bench.mesh',       '',                1, '');

INSERT INTO countries (id) VALUES (1), (2), (3);

-- Only the scenarios whose files come with the game are available: the
-- menu starts an available one, and the others show as not available yet.
INSERT INTO scenarios (id, id_country, sequence, id_rank, name, difficulty, available, picture) VALUES
    (1,  1, 1, 1,  'greenvale_1', 1, 1, 1),
    (2,  1, 2, 2,  'greenvale_2', 1, 1, 2),
    (3,  1, 3, 4,  'greenvale_3', 2, 1, 3),
    (4,  1, 4, 6,  'greenvale_4', 2, 0, 4),
    (5,  2, 1, 5,  'riverbend_1', 2, 0, 5),
    (6,  2, 2, 7,  'riverbend_2', 3, 0, 6),
    (7,  2, 3, 9,  'riverbend_3', 3, 0, 7),
    (8,  3, 1, 10, 'highmoor_1',  3, 0, 8),
    (9,  3, 2, 12, 'highmoor_2',  4, 0, 9),
    (10, 3, 3, 15, 'highmoor_3',  5, 0, 10);

-- Each scenario lets the player buy the crops, coop flocks and corral
-- animals up to two ranks beyond its own.
INSERT INTO scenario_contents (id_scenario, id_content)
    SELECT scenarios.id, contents.id FROM scenarios, contents
    WHERE contents.id_home BETWEEN 1 AND 5 AND contents.id_rank <= scenarios.id_rank + 2;

INSERT INTO character_bodies (name, is_male) VALUES
    ('man1', 1), ('man2', 1), ('man3', 1),
    ('woman1', 0), ('woman2', 0), ('woman3', 0);

INSERT INTO character_heads (name, is_male) VALUES
    ('mhead1', 1), ('mhead2', 1), ('mhead3', 1), ('mhead4', 1),
    ('fhead1', 0), ('fhead2', 0), ('fhead3', 0), ('fhead4', 0);
