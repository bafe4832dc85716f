/*
 * Holds the fixed words that generated data is drawn from, and the way from a region to a city to
 * its districts. regions() gives the provinces, each with a span of city names, and a name from
 * that span goes to cityNamed(), which finds the row with the two districts. The name's text is
 * the only link between the two tables, so both must spell it alike. The data is constant and
 * lives as long as the program, so the views and references handed out stay valid. Some entries
 * carry commas, quotes or line breaks, which a report must quote properly.
 */
#include "SampleTables.h"

#include <array>

namespace kelvane::gen {

namespace {

// Each city named in the arrays below has its row here; a new city needs both entries. The first
// row is also what cityNamed() returns for an unknown name, so moving it changes that result.
const City kCities[] = {
    {"北京市", "朝阳区", "海淀区"},       {"天津市", "和平区", "南开区"},         {"上海市", "浦东新区", "徐汇区"},
    {"重庆市", "渝中区", "江北区"},       {"石家庄市", "长安区", "桥西区"},       {"唐山市", "路北区", "路南区"},
    {"太原市", "小店区", "迎泽区"},       {"沈阳市", "和平区", "沈河区"},         {"大连市", "中山区", "甘井子区"},
    {"长春市", "朝阳区", "南关区"},       {"哈尔滨市", "南岗区", "道里区"},       {"南京市", "鼓楼区", "玄武区"},
    {"苏州市", "姑苏区", "工业园区"},     {"无锡市", "梁溪区", "滨湖区"},         {"杭州市", "西湖区", "余杭区"},
    {"宁波市", "海曙区", "鄞州区"},       {"温州市", "鹿城区", "瓯海区"},         {"合肥市", "蜀山区", "包河区"},
    {"福州市", "鼓楼区", "仓山区"},       {"厦门市", "思明区", "湖里区"},         {"南昌市", "东湖区", "红谷滩区"},
    {"济南市", "历下区", "市中区"},       {"青岛市", "市南区", "崂山区"},         {"郑州市", "金水区", "二七区"},
    {"洛阳市", "西工区", "洛龙区"},       {"武汉市", "江汉区", "洪山区"},         {"长沙市", "岳麓区", "芙蓉区"},
    {"广州市", "天河区", "越秀区"},       {"深圳市", "南山区", "福田区"},         {"东莞市", "南城街道", "东城街道"},
    {"海口市", "龙华区", "美兰区"},       {"成都市", "武侯区", "锦江区"},         {"贵阳市", "南明区", "云岩区"},
    {"昆明市", "五华区", "盘龙区"},       {"西安市", "雁塔区", "碑林区"},         {"兰州市", "城关区", "七里河区"},
    {"西宁市", "城东区", "城西区"},       {"台北市", "大安区", "信义区"},         {"呼和浩特市", "新城区", "赛罕区"},
    {"南宁市", "青秀区", "兴宁区"},       {"桂林市", "秀峰区", "象山区"},         {"拉萨市", "城关区", "堆龙德庆区"},
    {"银川市", "兴庆区", "金凤区"},       {"乌鲁木齐市", "天山区", "沙依巴克区"}, {"香港岛", "中西区", "湾仔区"},
    {"澳门半岛", "花地玛堂区", "大堂区"},
};

// Region keeps only a span, so these arrays must outlive kRegions and cannot become temporaries
// inside its rows. The size has to match the names: too small does not compile, but a 2 with one
// name compiles and leaves an empty second name, for which cityNamed() would give the first row of
// kCities.
constexpr std::array<std::string_view, 1> kBeijing{"北京市"};
constexpr std::array<std::string_view, 1> kTianjin{"天津市"};
constexpr std::array<std::string_view, 1> kShanghai{"上海市"};
constexpr std::array<std::string_view, 1> kChongqing{"重庆市"};
constexpr std::array<std::string_view, 2> kHebei{"石家庄市", "唐山市"};
// This is 山西省 with 太原市; kShaanxi below, one letter longer, is 陕西省 with 西安市.
constexpr std::array<std::string_view, 1> kShanxi{"太原市"};
constexpr std::array<std::string_view, 2> kLiaoning{"沈阳市", "大连市"};
constexpr std::array<std::string_view, 1> kJilin{"长春市"};
constexpr std::array<std::string_view, 1> kHeilongjiang{"哈尔滨市"};
constexpr std::array<std::string_view, 3> kJiangsu{"南京市", "苏州市", "无锡市"};
constexpr std::array<std::string_view, 3> kZhejiang{"杭州市", "宁波市", "温州市"};
constexpr std::array<std::string_view, 1> kAnhui{"合肥市"};
constexpr std::array<std::string_view, 2> kFujian{"福州市", "厦门市"};
constexpr std::array<std::string_view, 1> kJiangxi{"南昌市"};
constexpr std::array<std::string_view, 2> kShandong{"济南市", "青岛市"};
constexpr std::array<std::string_view, 2> kHenan{"郑州市", "洛阳市"};
constexpr std::array<std::string_view, 1> kHubei{"武汉市"};
constexpr std::array<std::string_view, 1> kHunan{"长沙市"};
constexpr std::array<std::string_view, 3> kGuangdong{"广州市", "深圳市", "东莞市"};
constexpr std::array<std::string_view, 1> kHainan{"海口市"};
constexpr std::array<std::string_view, 1> kSichuan{"成都市"};
constexpr std::array<std::string_view, 1> kGuizhou{"贵阳市"};
constexpr std::array<std::string_view, 1> kYunnan{"昆明市"};
constexpr std::array<std::string_view, 1> kShaanxi{"西安市"};
constexpr std::array<std::string_view, 1> kGansu{"兰州市"};
constexpr std::array<std::string_view, 1> kQinghai{"西宁市"};
constexpr std::array<std::string_view, 1> kTaiwan{"台北市"};
constexpr std::array<std::string_view, 1> kNeimenggu{"呼和浩特市"};
constexpr std::array<std::string_view, 2> kGuangxi{"南宁市", "桂林市"};
constexpr std::array<std::string_view, 1> kXizang{"拉萨市"};
constexpr std::array<std::string_view, 1> kNingxia{"银川市"};
constexpr std::array<std::string_view, 1> kXinjiang{"乌鲁木齐市"};
constexpr std::array<std::string_view, 1> kXianggang{"香港岛"};
constexpr std::array<std::string_view, 1> kAomen{"澳门半岛"};

// The 34 province-level regions; the four municipalities are written without "市" first, as the
// marketplace does ("上海 上海市 浦东新区 ...").
const Region kRegions[] = {
    {"北京", "100", kBeijing},
    {"天津", "300", kTianjin},
    {"上海", "200", kShanghai},
    {"重庆", "400", kChongqing},
    {"河北省", "050", kHebei},
    {"山西省", "030", kShanxi},
    {"辽宁省", "110", kLiaoning},
    {"吉林省", "130", kJilin},
    {"黑龙江省", "150", kHeilongjiang},
    {"江苏省", "210", kJiangsu},
    {"浙江省", "310", kZhejiang},
    {"安徽省", "230", kAnhui},
    {"福建省", "350", kFujian},
    {"江西省", "330", kJiangxi},
    {"山东省", "250", kShandong},
    {"河南省", "450", kHenan},
    {"湖北省", "430", kHubei},
    {"湖南省", "410", kHunan},
    {"广东省", "510", kGuangdong},
    {"海南省", "570", kHainan},
    {"四川省", "610", kSichuan},
    {"贵州省", "550", kGuizhou},
    {"云南省", "650", kYunnan},
    {"陕西省", "710", kShaanxi},
    {"甘肃省", "730", kGansu},
    {"青海省", "810", kQinghai},
    {"台湾", "100", kTaiwan},
    {"内蒙古自治区", "010", kNeimenggu},
    {"广西壮族自治区", "530", kGuangxi},
    {"西藏自治区", "850", kXizang},
    {"宁夏回族自治区", "750", kNingxia},
    {"新疆维吾尔自治区", "830", kXinjiang},
    {"香港特别行政区", "999", kXianggang},
    {"澳门特别行政区", "999", kAomen},
};

} // namespace

// The span takes its length from the array, so a new row needs no other change here. The postcode
// prefix does not identify a region: 北京 and 台湾 share "100", and the last two rows share "999".
std::span<const Region> regions()
{
    return kRegions;
}

// Compares whole names from the top of the table. An unknown name is not reported but gets the
// first row: "上海" without its "市" does not equal "上海市" and so returns 北京市 with its districts.
const City &cityNamed(std::string_view name)
{
    for (const City &city : kCities) {
        if (city.name == name)
            return city;
    }
    return kCities[0];
}

// The sizes of this and the lists below are repeated in SampleTables.h, and both must change
// together. Too few words still compile and leave empty entries at the end. The last three
// surnames have two characters, so a surname cannot be taken as the first character of a name.
const std::string_view kSurnames[40] = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵",   "吴",   "周",
                                        "徐", "孙", "马", "朱", "胡", "郭", "何", "高",   "林",   "罗",
                                        "郑", "梁", "谢", "宋", "唐", "许", "韩", "冯",   "邓",   "曹",
                                        "彭", "曾", "肖", "田", "董", "袁", "潘", "欧阳", "司马", "诸葛"};
const std::string_view kGivenNames[40] = {
    "伟",   "芳",   "娜",   "秀英", "敏",   "静",   "丽",   "强",   "磊",   "军",   "洋",   "勇",   "艳",   "杰",
    "娟",   "涛",   "明",   "超",   "秀兰", "霞",   "平",   "刚",   "桂英", "晓东", "子涵", "浩然", "雨欣", "梓萱",
    "思远", "一鸣", "佳怡", "欣怡", "俊杰", "宇轩", "诗涵", "建国", "淑珍", "玉兰", "志强", "海燕"};
// "Ho, Peter" has a comma inside the name, which splits the cell for a reader that ignores the
// quotes.
const std::string_view kLatinNames[10] = {"John Smith", "Mary Lee", "Tom Wong", "Anna Chen", "Ho, Peter",
                                          "Lucy Lin",   "David Ng", "Emma Lau", "Kevin Xu",  "Grace Yip"};
const std::string_view kNicknameWords[20] = {"快乐的小猫", "天天向上", "小明的店", "爱吃鱼的猫", "阳光男孩",
                                             "梦里花落",   "小小鸟",   "清风徐来", "糖果屋",     "大白兔",
                                             "喵星人",     "追风少年", "海阔天空", "柠檬不萌",   "夏天的风",
                                             "月亮船",     "蓝色天空", "甜甜圈",   "小鱼儿",     "向日葵"};
// The underscore in "echo_" stands for any one character in an SQL LIKE pattern, unless it is
// escaped.
const std::string_view kLatinAccountWords[12] = {"john",  "mary",   "lucky", "happy", "sunny", "tiger",
                                                 "panda", "coffee", "apple", "cindy", "echo_", "leo"};
// In an SQL literal the apostrophe has to be doubled, O'Neil becoming 'O''Neil'; "d'Arcy,Lee"
// tests that and the comma at once.
const std::string_view kSpecialAccounts[6] = {"O'Neil",      "小明的店", "张三,李四",
                                              "tb_12345678", "It's me",  "d'Arcy,Lee"};
const std::string_view kStreets[20] = {"人民路", "解放路",   "中山路",   "建设路",   "和平路", "文三路", "长江路",
                                       "黄河路", "新华街",   "学院路",   "花园街",   "光明路", "幸福路", "东风路",
                                       "南京路", "滨江大道", "科技园路", "迎宾大道", "朝阳路", "青年路"};
const std::string_view kShops[6] = {"小米粒数码专营店", "阿狸家居旗舰店", "优品服饰",
                                    "星辰母婴小铺",     "老王茶叶店",     "潮流前线男装"};
// Move or insert an entry here together with its prefix: entry 6 goes with "JT".
const std::string_view kLogistics[8] = {"顺丰速运", "中通快递", "圆通速递", "韵达快递",
                                        "申通快递", "邮政EMS",  "极兔速递", "百世快递"};
// Tracking-number prefixes matching kLogistics, position for position.
const std::string_view kTrackingPrefixes[8] = {"SF", "7", "YT", "43", "77", "98", "JT", "55"};
// Chinese characters take three bytes here in UTF-8 and two in GBK, Latin letters and digits one
// in both: "T恤" is 4 bytes here and 3 in a report.
const std::string_view kItemTitles[12] = {"2025新款纯棉短袖T恤男宽松半袖上衣",
                                          "手机壳适用苹果15防摔透明保护套",
                                          "加厚珊瑚绒毛毯冬季午睡毯",
                                          "西湖龙井茶叶2025新茶明前特级",
                                          "婴儿连体衣春秋纯棉哈衣爬服",
                                          "蓝牙耳机无线降噪运动入耳式",
                                          "北欧风陶瓷马克杯带盖勺",
                                          "男士休闲裤直筒宽松长裤",
                                          "儿童保温杯带吸管防摔水壶",
                                          "钢化膜全屏覆盖高清防指纹",
                                          "女士羊毛围巾秋冬百搭",
                                          "家用多功能收纳盒桌面整理"};
const std::string_view kColours[10] = {"黑色", "白色",   "灰色",   "藏青色", "红色",
                                       "粉色", "浅蓝色", "卡其色", "军绿色", "透明"};
const std::string_view kSizes[7] = {"S", "M", "L", "XL", "XXL", "均码", "110cm"};
const std::string_view kPhoneModels[6] = {"iPhone 15", "iPhone 15 Pro", "华为Mate 60",
                                          "小米14",    "OPPO Reno11",   "vivo X100"};
// The message with \r\n spans two lines of a report but is one cell of one row, so counting line
// ends gives too many rows. The one with quotes needs them doubled in the file, as "包装""结实""一点",
// for readCell to give back the same text.
const std::string_view kBuyerMessages[8] = {
    "请尽快发货，谢谢！",           "不要放快递柜",     "麻烦发顺丰，邮费我补", "送人的，不要放价格单",
    "颜色要黑色的\r\n尺码要大一号", "包装\"结实\"一点", "周末不在家，工作日送", "麻烦多送几个赠品"};
const std::string_view kSellerRemarks[6] = {
    "已补发", "老客户，送小礼品", "换货单\r\n原单已退回", "买家说\"急用\"，优先发", "地址已改", "差评风险，注意服务"};
// The last remark ends with a quote, so as a quoted cell it ends with three: two for the character
// and one that closes the cell.
const std::string_view kCustomerRemarks[6] = {
    "老客户", "喜欢砍价", "已加微信\r\n每月回购", "曾给差评", "VIP客户，发货前电话确认", "说\"下次还来\""};
const std::string_view kCloseReasons[4] = {"买家不想买了", "未及时付款", "买家信息填写错误，重新拍", "其他原因"};
// Only the part after the "@", which whoever builds an address has to add.
const std::string_view kMailDomains[5] = {"qq.com", "163.com", "126.com", "sina.com", "hotmail.com"};

} // namespace kelvane::gen
