-- The second character's food items and their groups (text keys). The food
-- pyramid shows them three to a row, in ID order, under the group of a row's
-- first item. Placeholder set.
INSERT INTO FoodInfo (ID, Basename, ObjectName, GroupName) VALUES
    (0, 'food_apple', 'FOOD_APPLE', 'FRUIT'),
    (1, 'food_bread', 'FOOD_BREAD', 'GRAIN'),
    (2, 'food_cheese', 'FOOD_CHEESE', 'DAIRY'),
    (3, 'food_carrot', 'FOOD_CARROT', 'VEGETABLES'),
    (4, 'food_pear', 'FOOD_PEAR', 'FRUIT'),
    (5, 'food_rice', 'FOOD_RICE', 'GRAIN'),
    (6, 'food_milk', 'FOOD_MILK', 'DAIRY'),
    (7, 'food_egg', 'FOOD_EGG', 'PROTEIN'),
    (8, 'food_drumstick', 'FOOD_DRUMSTICK', 'PROTEIN');
